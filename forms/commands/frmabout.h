#pragma once

#include <QWidget>

class QLabel;

// The about box: the banner and the version. Clicking the banner opens the
// home page, and so does every unloading of the box, whether the user closes
// it or the program ends with it open.
class FrmAbout : public QWidget
{
    Q_OBJECT

public:
    // Shows the one about box, loading it first; one already open only comes
    // to the front.
    static FrmAbout &Show(QWidget *owner);

    QLabel *Image1 = nullptr; // the banner
    QLabel *Label1 = nullptr; // the version

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit FrmAbout(QWidget *owner);

    void Image1_Click();
    void Form_Unload();

    bool m_unloaded = false;
};
