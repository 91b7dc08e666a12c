/*
 * Gives the editing dialogs their common window, controls, messages and way of closing. The
 * constructor sets the font and size and enters the dialog in FormRegistry, where openOnce() looks
 * for an open one. A derived constructor then adds its controls, each label before the box named
 * after it, and calls Form_Load() when they are in place. Esc and the close box both end in
 * unload(). The position is chosen at the first show, not at construction.
 */
#include "dialogs/editdialog.h"

#include "buttons/xpcommand.h"
#include "chrome/cflatcontrol.h"
#include "main/frmmain.h"
#include "platform/accessibility.h"
#include "platform/boundary.h"
#include "platform/fonts.h"
#include "platform/prompt.h"
#include "platform/units.h"
#include "store/cataloguestore.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>
#include <QTreeWidget>

#include <limits>

namespace {

QRect pixels(const QRect &twips)
{
    return QRect(Units::twipsToPixels(twips.x()), Units::twipsToPixels(twips.y()), Units::twipsToPixels(twips.width()),
        Units::twipsToPixels(twips.height()));
}

// A label's text as a name: without its colon.
QString nameOf(const QLabel *label)
{
    QString text = label->text();
    // Only the full-width colon is cut: "年代：" becomes "年代", while an ASCII colon would stay.
    if (text.endsWith(QChar(u'：')))
        text.chop(1);
    return text;
}

} // namespace

// The hints leave a title bar with a close button and no others. As a child of the main window,
// the dialog is destroyed with it at the latest.
EditDialog::EditDialog(Frmmain &main, const char *name, const QString &caption, QSize twips, Placement placement)
    : QWidget(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_main(main)
    , m_placement(placement)
{
    Accessibility::setWindowRole(this, QAccessible::Dialog);
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setAccessibleName(caption);
    // Set before any control exists, so that labels inherit it and adjustSize() in addLabel()
    // measures with the right font.
    setFont(Fonts::songTi(9));
    setFixedSize(Units::twipsToPixels(twips.width()), Units::twipsToPixels(twips.height()));
    FormRegistry::instance().load(this);

    // Esc closes the dialog whichever control has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &EditDialog::unload);
}

bool EditDialog::isBlank(const QString &text)
{
    // A copy, because remove() changes the string it is called on. Tabs, line breaks and the
    // full-width space U+3000 are kept, so a text made only of those is not blank.
    QString rest = text;
    return rest.remove(QChar(u' ')).isEmpty();
}

// The title is tested first, so the user sees one message at a time. The text comes back with its
// spaces, as they count only for the test.
std::optional<QString> EditDialog::poemTextToStore(const QString &title, const QPlainTextEdit *textBox)
{
    if (isBlank(title)) {
        exclaim(QStringLiteral("请输入诗词的标题！"));
        return std::nullopt;
    }
    // Line ends are already CR LF here, so a box holding nothing but one Enter gives "\r\n" and
    // passes as text.
    QString text = stored(textBox);
    if (isBlank(text)) {
        exclaim(QStringLiteral("请输入诗词的正文！"));
        return std::nullopt;
    }
    return text;
}

QString EditDialog::stored(const QPlainTextEdit *box)
{
    // Not toPlainText, which turns a no-break space into a plain one: the raw
    // text keeps every character and ends its lines with U+2029, or U+2028
    // where Shift+Enter broke one.
    return box->document()
        ->toRawText()
        .replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"))
        .replace(QChar(QChar::LineSeparator), QStringLiteral("\r\n"));
}

void EditDialog::unload()
{
    FormRegistry::instance().unload(this);
}

QLabel *EditDialog::addLabel(const char *name, const QString &text, QPoint twips)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->move(Units::twipsToPixels(twips.x()), Units::twipsToPixels(twips.y()));
    label->adjustSize();
    return label;
}

// The label must already exist, because its text is read here for the accessible name; a later
// change to the label does not carry over.
QLineEdit *EditDialog::addLine(const char *name, const QLabel *label, const QRect &twips)
{
    auto *line = new QLineEdit(this);
    line->setObjectName(QString::fromLatin1(name));
    line->setAccessibleName(nameOf(label));
    line->setGeometry(pixels(twips));
    // A long text pasted in is kept whole, not cut at 32767 characters.
    line->setMaxLength(std::numeric_limits<int>::max());
    return line;
}

QPlainTextEdit *EditDialog::addMultiLine(const char *name, const QLabel *label, const QRect &twips)
{
    auto *box = new QPlainTextEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(nameOf(label));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab character into the text.
    box->setTabChangesFocus(true);
    box->setGeometry(pixels(twips));
    return box;
}

QComboBox *EditDialog::addCombo(const char *name, const QLabel *label, const QRect &twips, bool editable)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(nameOf(label));
    box->setEditable(editable);
    // Enter in a typable box does nothing, as anywhere in the dialogs: what
    // was typed is not added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(pixels(twips));
    return box;
}

QTreeWidget *EditDialog::addTable(const char *name, const QLabel *label, const QRect &twips, const QStringList &headers)
{
    auto *table = new QTreeWidget(this);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(nameOf(label));
    table->setHeaderLabels(headers);
    // The rows are a flat table, so the space for expand arrows is left out.
    table->setRootIsDecorated(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setGeometry(pixels(twips));
    return table;
}

// The list is never seen; it is storage. Row n holds the id for item n of its combo box, so the
// two must be filled and cleared together, as fillEras() does.
QListWidget *EditDialog::addIdList(const char *name, const QString &accessibleName, const QRect &twips)
{
    auto *list = new QListWidget(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(accessibleName);
    list->setGeometry(pixels(twips));
    list->hide();
    return list;
}

XpCommand *EditDialog::addButton(const char *name, const QString &caption, const QRect &twips, std::function<void()> click)
{
    auto *button = new XpCommand(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    // Captions may end in padding spaces, which a screen reader has no use for: "取消  " is
    // announced as "取消".
    button->setAccessibleName(caption.trimmed());
    button->setFont(Fonts::songTi(9));
    button->setGeometry(pixels(twips));
    Boundary::connect(button, &XpCommand::Click, this, std::move(click));
    return button;
}

void EditDialog::tabOrderOf(std::initializer_list<QWidget *> controls)
{
    // Links neighbours in pairs: a, b, c gives a to b, then b to c. A list of one control, or
    // none, sets nothing.
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void EditDialog::Form_Load()
{
    FlattenControls(this);
}

void EditDialog::fillEras(QComboBox *box, QListWidget *ids)
{
    {
        // Adding the first item to an empty box that cannot be typed in selects it at once.
        // Unblocked, that signal would reach the dialog before the era's id is in the list.
        const QSignalBlocker quiet(box);
        box->clear();
        ids->clear();
        for (const Era &era : CatalogueStore::eras()) {
            box->addItem(era.name);
            ids->addItem(era.key);
        }
        // Back to no selection, so that choosing index 0 below is a real change and sends its
        // signal, now unblocked and with both lists complete. Without eras the box stays at -1 and
        // no signal is sent.
        box->setCurrentIndex(-1);
    }
    // Selecting the first era is what tells the dialog that it was chosen.
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

CatalogueId EditDialog::idAt(const QListWidget *ids, int index)
{
    return CatalogueStore::idFromText(keyAt(ids, index));
}

QString EditDialog::keyAt(const QListWidget *ids, int index)
{
    // A combo box with nothing selected has index -1, which gives an empty key here and, through
    // idAt(), no id.
    if (index < 0 || index >= ids->count())
        return {};
    return ids->item(index)->text();
}

void EditDialog::exclaim(const QString &text)
{
    Prompt(this, text, Platform::Icon::Exclamation);
}

void EditDialog::refuse(const QString &text)
{
    Prompt(this, text, Platform::Icon::Critical);
}

void EditDialog::inform(const QString &text)
{
    Prompt(this, text, Platform::Icon::Information);
}

void EditDialog::closeEvent(QCloseEvent *event)
{
    // The close box unloads the dialog like its cancel button.
    if (FormRegistry::instance().isLoaded(this)) {
        // Ignored so that Qt does not close the window by itself; unload() decides what happens. A
        // close event that comes once the registry no longer holds the dialog takes the ordinary
        // path below.
        event->ignore();
        unload();
        return;
    }
    QWidget::closeEvent(event);
}

void EditDialog::showEvent(QShowEvent *event)
{
    // Only the first show places the dialog, so one the user has moved stays there. Spontaneous
    // events come from the window system, as when a minimised window is restored.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        QRect area;
        if (m_placement == Placement::Owner)
            area = m_main.frameGeometry();
        else if (const QScreen *screen = m_main.screen())
            area = screen->availableGeometry();
        // On an area of 1920 by 1040 at the origin, a dialog of 252 by 243 pixels goes to (959 -
        // 125, 519 - 121) = (834, 398). Without a screen the rectangle is invalid and the window
        // system chooses the place.
        if (area.isValid())
            move(area.center() - rect().center());
    }
    QWidget::showEvent(event);
}

void EditDialog::bringToFront()
{
    // Shown first, since a hidden window cannot take the focus. On a dialog already open this
    // changes nothing, and the next two calls do the work.
    show();
    raise();
    activateWindow();
}
