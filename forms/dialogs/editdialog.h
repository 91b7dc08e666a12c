#pragma once

#include "platform/formregistry.h"
#include "store/records.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class Frmmain;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTreeWidget;
class XpCommand;

// What the four editing dialogs share: a fixed-size window that is not
// modal, exists once, closes on Esc from any control and does nothing on
// Enter; controls placed in twips with the main window's font and flat
// borders; the era box with its hidden id list; the blank test and the
// "提示" messages. Each dialog reads the main window through its public
// operations and calls LoadTypeList or RefReshList itself after a change.
class EditDialog : public QWidget
{
    Q_OBJECT

public:
    // Opens the one instance of a dialog, or brings the open one to the
    // front without loading it again.
    template<class Dialog> static Dialog *openOnce(Frmmain &main)
    {
        for (QWidget *form : FormRegistry::instance().forms()) {
            if (auto *open = qobject_cast<Dialog *>(form)) {
                open->bringToFront();
                return open;
            }
        }
        auto *dialog = new Dialog(main);
        dialog->bringToFront();
        return dialog;
    }

    // What the blank tests leave: the text without its U+0020 spaces (and
    // nothing else) is empty.
    static bool isBlank(const QString &text);
    // A multi-line box's text as the catalogue keeps it: every character as
    // typed, lines ending in CR LF.
    static QString stored(const QPlainTextEdit *box);

    // Closes and unloads the dialog; what was typed is gone.
    void unload();

protected:
    enum class Placement { Screen, Owner };

    EditDialog(Frmmain &main, const char *name, const QString &caption, QSize twips, Placement placement = Placement::Screen);

    Frmmain &main() const { return m_main; }

    // The controls, placed in twips; each takes its label's text (or its
    // caption) as its accessible name.
    QLabel *addLabel(const char *name, const QString &text, QPoint twips);
    QLineEdit *addLine(const char *name, const QLabel *label, const QRect &twips);
    QPlainTextEdit *addMultiLine(const char *name, const QLabel *label, const QRect &twips);
    QComboBox *addCombo(const char *name, const QLabel *label, const QRect &twips, bool editable);
    // A list of rows in columns under the headers, one row selected at a time.
    QTreeWidget *addTable(const char *name, const QLabel *label, const QRect &twips, const QStringList &headers);
    // A hidden list of ids, one for each item of a combo box.
    QListWidget *addIdList(const char *name, const QString &accessibleName, const QRect &twips);
    XpCommand *addButton(const char *name, const QString &caption, const QRect &twips, std::function<void()> click);

    // The order Tab follows, as the controls are listed.
    template<class... Controls> static void tabOrder(Controls *...controls) { tabOrderOf({static_cast<QWidget *>(controls)...}); }
    static void tabOrderOf(std::initializer_list<QWidget *> controls);

    // The end of every load: the flat borders.
    void Form_Load();

    // Fills an era box with every era and its id list with their ids, in
    // the catalogue's order, and selects the first era.
    static void fillEras(QComboBox *box, QListWidget *ids);
    // The id of the list at a combo's selected index; 0 for none.
    static CatalogueId idAt(const QListWidget *ids, int index);
    // The same id as the catalogue holds it, which may be text that is no
    // number in a hand-made catalogue; empty for none.
    static QString keyAt(const QListWidget *ids, int index);

    // The poem's text as the catalogue keeps it, when neither the title nor
    // the text is blank; otherwise says which one is missing, and gives none.
    std::optional<QString> poemTextToStore(const QString &title, const QPlainTextEdit *textBox);

    // The messages, all titled "提示".
    void exclaim(const QString &text);
    void refuse(const QString &text);
    void inform(const QString &text);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void bringToFront();

    Frmmain &m_main; // the owner; it outlives the dialog
    Placement m_placement;
    bool m_placed = false;
};
