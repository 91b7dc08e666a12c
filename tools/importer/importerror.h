#pragma once

#include <QString>

#include <stdexcept>

// A failure that ends an import: a missing corpus, a malformed file, an
// output that may not be written. The message names the file and, for a
// malformed one, the position.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
