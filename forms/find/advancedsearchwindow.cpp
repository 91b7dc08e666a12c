/*
 * Turns what is typed and picked into a PoemFilter, runs it against the catalogue and lists the
 * hits. A change of a control restarts a short timer; when it fires, search() reads the controls
 * through filter(), asks CatalogueStore for the matching ids and hands them to the model. The
 * filter used is kept in m_searched, so a result opened later is marked by the search that found
 * it, not by text typed since. The constructor depends on its order: controls, stored settings,
 * signals, first search. Closing writes the filter and the geometry back to the settings.
 */
#include "find/advancedsearchwindow.h"

#include "find/foundpoemsmodel.h"
#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/session.h"
#include "platform/boundary.h"
#include "platform/formregistry.h"
#include "store/cataloguestore.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStringListModel>
#include <QTableView>

namespace {

// Becomes null by itself when the window is destroyed, for instance along with the main window
// that is its parent.
QPointer<AdvancedSearchWindow> g_instance;

const QString kCaption = QStringLiteral("高级搜索");
const QString kAny = QStringLiteral("任意");
// The author names offered as the name is typed.
constexpr int kNamesOffered = 30;

// QSettings cannot be copied; returning the temporary directly builds it in the caller.
QSettings settings()
{
    return QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
}

// Where the hits of a filter's text are marked.
SearchHits::Part markedPart(FilterField field)
{
    switch (field) {
    case FilterField::Title:
        return SearchHits::Part::Title;
    case FilterField::Text:
        return SearchHits::Part::Text;
    case FilterField::Author:
        return SearchHits::Part::Author;
    case FilterField::Notes:
        return SearchHits::Part::Notes;
    case FilterField::All:
        break;
    }
    return SearchHits::Part::All;
}

// Selects the entry whose data is value; false when there is none.
bool selectData(QComboBox *box, const QVariant &value)
{
    // The type of value matters: callers convert what they read from the settings to int or
    // QString first, because some settings formats hand numbers back as strings. On false the box
    // keeps its current entry.
    const int at = box->findData(value);
    if (at < 0)
        return false;
    box->setCurrentIndex(at);
    return true;
}

} // namespace

AdvancedSearchWindow &AdvancedSearchWindow::open(Frmmain &main)
{
    // A window the registry no longer lists counts as closed even while its object still exists,
    // so a new one takes its place.
    if (!g_instance || !FormRegistry::instance().isLoaded(g_instance)) {
        g_instance = new AdvancedSearchWindow(main);
        g_instance->show();
        g_instance->activateWindow();
    } else {
        g_instance->show();
        g_instance->raise();
        g_instance->activateWindow();
    }
    g_instance->Text->setFocus();
    return *g_instance;
}

AdvancedSearchWindow *AdvancedSearchWindow::instance()
{
    return g_instance && FormRegistry::instance().isLoaded(g_instance) ? g_instance.data() : nullptr;
}

AdvancedSearchWindow::AdvancedSearchWindow(Frmmain &main)
    : QWidget(&main, Qt::Window)
    , m_main(main)
{
    setObjectName(QStringLiteral("AdvancedSearchWindow"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    setMinimumSize(480, 320);
    FormRegistry::instance().load(this);

    // The settings are restored before any signal is connected, so filling the controls does not
    // start the timer. For the same reason followForm() is called by hand here: the form's own
    // signal is not yet heard.
    createControls();
    restoreSettings();
    followForm();
    // With nothing stored the byte array is empty and restoreGeometry() returns false, which leads
    // to the default size.
    if (!restoreGeometry(settings().value(kGroup + QStringLiteral("/Geometry")).toByteArray()))
        resize(760, 520);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    Boundary::connect(&m_pause, &QTimer::timeout, this, &AdvancedSearchWindow::search);
    const auto changed = [this] { filterChanged(); };
    connect(Text, &QLineEdit::textChanged, this, changed);
    connect(Author, &QLineEdit::textChanged, this, changed);
    for (QComboBox *box : {Field, Era, Tune, Order})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    // Picking 词 may read the tunes from the catalogue, so this goes through Boundary, unlike the
    // plain connections above, which only restart the timer.
    Boundary::connect(Form, &QComboBox::currentIndexChanged, this, [this] {
        followForm();
        filterChanged();
    });
    // textEdited comes from the user's edits and not from setText(), so a name set by code looks
    // up no suggestions.
    Boundary::connect(Author, &QLineEdit::textEdited, this, &AdvancedSearchWindow::offerAuthors);
    Boundary::connect(Text, &QLineEdit::returnPressed, this, &AdvancedSearchWindow::search);
    Boundary::connect(Results, &QTableView::activated, this, [this](const QModelIndex &index) { showFound(index.row()); });

    // The restored filter is answered at once, without the pause.
    search();
}

AdvancedSearchWindow::~AdvancedSearchWindow() = default;

void AdvancedSearchWindow::createControls()
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    int column = 0;
    // A label with its access key, and its control beside it; two to a row.
    const auto place = [&](QWidget *control, const char *name, const QString &what, char key) {
        control->setObjectName(QString::fromLatin1(name));
        control->setAccessibleName(what);
        // For the text box this makes "文字(&T)": with the buddy set below, Alt+T moves the focus to
        // the control.
        const QString label = what + QStringLiteral("(&") + QLatin1Char(key) + QLatin1Char(')');
        auto *caption = new QLabel(label, this);
        caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        caption->setBuddy(control);
        grid->addWidget(caption, row, column);
        grid->addWidget(control, row, column + 1);
        column += 2;
        // Text takes columns 0 and 1, Field 2 and 3; column is then 4, so Era starts the next row
        // at 0.
        if (column == 4) {
            column = 0;
            ++row;
        }
    };

    Text = new QLineEdit(this);
    Text->setClearButtonEnabled(true);
    Text->setPlaceholderText(QStringLiteral("要找的文字，可用 % 和 _"));
    place(Text, "Text", QStringLiteral("文字"), 'T');
    Field = new QComboBox(this);
    Field->addItem(QStringLiteral("标题"), int(FilterField::Title));
    Field->addItem(QStringLiteral("正文"), int(FilterField::Text));
    Field->addItem(QStringLiteral("作者"), int(FilterField::Author));
    Field->addItem(QStringLiteral("注释"), int(FilterField::Notes));
    Field->addItem(QStringLiteral("全部"), int(FilterField::All));
    Field->setCurrentIndex(Field->count() - 1);
    place(Field, "Field", QStringLiteral("范围"), 'I');

    Era = new QComboBox(this);
    // Added without data, so its currentData() is invalid, which filter() reads as no era chosen.
    Era->addItem(kAny);
    // The member Era hides the type of the same name inside this class, hence the leading colons.
    for (const ::Era &era : CatalogueStore::eras())
        Era->addItem(era.name, era.key);
    place(Era, "Era", QStringLiteral("年代"), 'D');
    Author = new QLineEdit(this);
    Author->setClearButtonEnabled(true);
    Author->setPlaceholderText(kAny);
    // Starts empty; offerAuthors() refills it at each edit of the name.
    m_authorNames = new QStringListModel(this);
    auto *completer = new QCompleter(m_authorNames, this);
    completer->setObjectName(QStringLiteral("AuthorCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    Author->setCompleter(completer);
    place(Author, "Author", QStringLiteral("作者"), 'A');

    Form = new QComboBox(this);
    const std::pair<PoemForm, const char16_t *> forms[] = {
        {PoemForm::Any, u"任意"},
        {PoemForm::WuJue, u"五言绝句"},
        {PoemForm::QiJue, u"七言绝句"},
        {PoemForm::WuLv, u"五言律诗"},
        {PoemForm::QiLv, u"七言律诗"},
        {PoemForm::PaiLv, u"排律"},
        {PoemForm::GuTi, u"古体"},
        {PoemForm::Ci, u"词"},
        {PoemForm::Qu, u"曲"},
    };
    for (const auto &[form, name] : forms)
        Form->addItem(QString::fromUtf16(name), int(form));
    place(Form, "Form", QStringLiteral("体裁"), 'G');
    Tune = new QComboBox(this);
    // The only entry until followForm() reads the tunes. Being there first, it stays the current
    // one when they are added.
    Tune->addItem(kAny);
    place(Tune, "Tune", QStringLiteral("词牌"), 'P');

    Order = new QComboBox(this);
    Order->addItem(QStringLiteral("目录顺序"), int(FilterOrder::Catalogue));
    Order->addItem(QStringLiteral("按知名度"), int(FilterOrder::Fame));
    place(Order, "Order", QStringLiteral("排序"), 'O');
    Count = new QLabel(this);
    Count->setObjectName(QStringLiteral("Count"));
    Count->setAccessibleName(QStringLiteral("结果数"));
    // Order, the seventh control, sits in columns 0 and 1 of row 3, so the count fills the free
    // columns 2 and 3. One control more or less above would move it.
    grid->addWidget(Count, row, column, 1, 2);
    ++row;

    m_model = new FoundPoemsModel(this);
    Results = new QTableView(this);
    Results->setObjectName(QStringLiteral("Results"));
    Results->setAccessibleName(QStringLiteral("搜索结果"));
    Results->setModel(m_model);
    Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of stepping from cell to cell.
    Results->setTabKeyNavigation(false);
    Results->setWordWrap(false);
    Results->verticalHeader()->hide();
    Results->horizontalHeader()->setStretchLastSection(true);
    Results->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The widths can be set only after setModel(), as the header has no sections before it. The
    // first line, being the last column, takes the remaining width.
    Results->setColumnWidth(FoundPoemsModel::Title, 180);
    Results->setColumnWidth(FoundPoemsModel::Author, 90);
    Results->setColumnWidth(FoundPoemsModel::Era, 60);
    grid->addWidget(Results, row, 0, 1, 4);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    Text->installEventFilter(this);
    setTabOrder(Text, Field);
    setTabOrder(Field, Era);
    setTabOrder(Era, Author);
    setTabOrder(Author, Form);
    setTabOrder(Form, Tune);
    setTabOrder(Tune, Order);
    setTabOrder(Order, Results);
}

PoemFilter AdvancedSearchWindow::filter() const
{
    PoemFilter filter;
    // The text is taken as typed, spaces included; the author's name below is trimmed.
    filter.text = Text->text();
    filter.field = FilterField(Field->currentData().toInt());
    if (const QVariant era = Era->currentData(); era.isValid())
        filter.eraKey = era.toString();
    filter.author = Author->text().trimmed();
    filter.form = PoemForm(Form->currentData().toInt());
    // The tune box is only disabled for other forms and keeps its pick, so the form is checked
    // here too. Index 0 is "any" and leaves the tune empty.
    if (filter.form == PoemForm::Ci && Tune->currentIndex() > 0)
        filter.tune = Tune->currentText();
    filter.order = FilterOrder(Order->currentData().toInt());
    return filter;
}

void AdvancedSearchWindow::filterChanged()
{
    // Starting a running timer begins its interval anew: changes at 0, 100 and 200 ms give one
    // search, at 350 ms.
    m_pause.start();
}

void AdvancedSearchWindow::search()
{
    // When called directly, as by Enter, this drops the waiting search, which would only repeat
    // this one.
    m_pause.stop();
    m_searched = filter();
    QList<CatalogueId> found;
    // No search can answer a text this long; saying so beats an empty list.
    const bool tooLong = CatalogueStore::searchTextTooLong(m_searched.text);
    // For a text too long found stays empty, so the earlier results are cleared as well.
    if (!tooLong)
        found = CatalogueStore::findPoems(m_searched);
    m_model->setPoems(found);
    Count->setText(tooLong ? QStringLiteral("要搜索的文字太长") : QStringLiteral("共 %1 首").arg(found.size()));
}

int AdvancedSearchWindow::foundCount() const
{
    // Counts the ids found, whether or not their rows have been read yet.
    return m_model->rowCount();
}

void AdvancedSearchWindow::showFound(int row)
{
    // idAt() does not check its row, and an invalid index gives -1.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const CatalogueId poemId = m_model->idAt(row);
    Session::State state;
    state.poemId = poemId;
    state.view = PoemViewShows::Poem;
    state.selectedPoem = poemId;
    // As clicks on the author and then on the poem: the author's node, the
    // author's poems with this one selected. An author the tree does not
    // hold leaves the tree and the list as they are.
    const std::optional<Poem> poem = CatalogueStore::readPoem(poemId);
    // A poem gone since the search reads as empty; the state then carries the poem's id without an
    // author or a list.
    if (poem && m_main.nodeByKey(ItemKey::author(poem->authorId))) {
        state.nodeKey = ItemKey::author(poem->authorId);
        state.authorId = poem->authorId;
        state.listed = true;
        state.list = CatalogueStore::authorPoemIds(poem->authorId);
        // The text and field come from m_searched, not from filter(): the controls may have
        // changed while the old results still stand.
        state.source = {PoemListSource::AuthorPoems, poem->authorId, {}, m_searched.text, markedPart(m_searched.field)};
    }
    Session::show(m_main, state);
}

// Called by the constructor, by a change of form and by restoreSettings(). The flag keeps the
// tunes from being added twice.
void AdvancedSearchWindow::followForm()
{
    const bool ci = PoemForm(Form->currentData().toInt()) == PoemForm::Ci;
    // The tunes are read when first wanted: on a whole corpus they are many.
    if (ci && !m_tunesRead) {
        m_tunesRead = true;
        Tune->addItems(CatalogueStore::tunes());
    }
    Tune->setEnabled(ci);
}

void AdvancedSearchWindow::offerAuthors(const QString &typed)
{
    const QString prefix = typed.trimmed();
    // An empty prefix clears the suggestions without asking the store.
    m_authorNames->setStringList(prefix.isEmpty() ? QStringList() : CatalogueStore::authorNamesStarting(prefix, kNamesOffered));
}

bool AdvancedSearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the text moves into the results.
    if (watched == Text && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
        && m_model->rowCount() > 0) {
        // A row already current is kept, so going back to the text and down again returns to the
        // same result.
        if (!Results->currentIndex().isValid())
            Results->setCurrentIndex(m_model->index(0, 0));
        Results->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AdvancedSearchWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window from any control that leaves the key unused, as
    // it closes a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through closeEvent(), so the filter is saved this way too.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdvancedSearchWindow::restoreSettings()
{
    QSettings stored = settings();
    stored.beginGroup(kGroup);
    Text->setText(stored.value(QStringLiteral("Text")).toString());
    selectData(Field, stored.value(QStringLiteral("Field"), int(FilterField::All)).toInt());
    // An era no longer in the catalogue leaves any era.
    if (const QVariant era = stored.value(QStringLiteral("Era")); era.isValid())
        selectData(Era, era.toString());
    Author->setText(stored.value(QStringLiteral("Author")).toString());
    selectData(Form, stored.value(QStringLiteral("Form"), int(PoemForm::Any)).toInt());
    const QString tune = stored.value(QStringLiteral("Tune")).toString();
    if (!tune.isEmpty() && PoemForm(Form->currentData().toInt()) == PoemForm::Ci) {
        // The tunes have to be in the box before one can be looked up. A tune not found gives -1,
        // which max() turns into 0, "any".
        followForm();
        Tune->setCurrentIndex(std::max(0, Tune->findText(tune)));
    }
    selectData(Order, stored.value(QStringLiteral("Order"), int(FilterOrder::Catalogue)).toInt());
}

void AdvancedSearchWindow::saveSettings() const
{
    QSettings stored = settings();
    // Era is written only when one is chosen, so without this an era saved earlier would come back
    // at the next start.
    stored.remove(kGroup);
    stored.beginGroup(kGroup);
    stored.setValue(QStringLiteral("Geometry"), saveGeometry());
    const PoemFilter now = filter();
    stored.setValue(QStringLiteral("Text"), now.text);
    stored.setValue(QStringLiteral("Field"), int(now.field));
    if (now.eraKey)
        stored.setValue(QStringLiteral("Era"), *now.eraKey);
    stored.setValue(QStringLiteral("Author"), now.author);
    stored.setValue(QStringLiteral("Form"), int(now.form));
    // Empty unless the form is 词 and a tune is picked, as filter() makes it.
    stored.setValue(QStringLiteral("Tune"), now.tune);
    stored.setValue(QStringLiteral("Order"), int(now.order));
}

void AdvancedSearchWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    // While the window is loaded the close is refused and left to the registry's unload(). Once it
    // is no longer loaded, a close event goes through to QWidget. The settings are saved either
    // way.
    if (FormRegistry::instance().isLoaded(this)) {
        event->ignore();
        FormRegistry::instance().unload(this);
        return;
    }
    QWidget::closeEvent(event);
}
