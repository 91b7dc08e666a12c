#pragma once

#include "store/poemfilter.h"

#include <QTimer>
#include <QWidget>

class FoundPoemsModel;
class Frmmain;
class QComboBox;
class QLabel;
class QLineEdit;
class QStringListModel;
class QTableView;

// The advanced search: a text in one field or in all of them, narrowed by
// era, author and form, its results listed as the filter changes. A result
// opened is shown in the main window as clicks on its author and then on it
// would show it, its hits of the text marked. There is one; it remembers its
// place and its last filter between runs.
class AdvancedSearchWindow : public QWidget
{
    Q_OBJECT

public:
    // Opens the window, or brings the open one to the front.
    static AdvancedSearchWindow &open(Frmmain &main);
    // The open window, if any.
    static AdvancedSearchWindow *instance();

    ~AdvancedSearchWindow() override;

    // The filter the controls make now.
    PoemFilter filter() const;
    // Lists what the filter finds now, without waiting for the typing to pause.
    void search();
    // Shows the poem of the result at row in the main window.
    void showFound(int row);
    // How many poems the results list.
    int foundCount() const;
    // Whether a change of the filter waits for the typing to pause.
    bool searchPending() const { return m_pause.isActive(); }

    // Typing pauses this long before the results follow it.
    static constexpr int kPauseMs = 150;
    static inline const QString kGroup = QStringLiteral("AdvancedSearch");

    QLineEdit *Text = nullptr;
    QComboBox *Field = nullptr; // data: FilterField
    QComboBox *Era = nullptr; // data: Era::key, none for any
    QLineEdit *Author = nullptr; // empty: any
    QComboBox *Form = nullptr; // data: PoemForm
    QComboBox *Tune = nullptr; // enabled for a 词 only; the first entry is any
    QComboBox *Order = nullptr; // data: FilterOrder
    QLabel *Count = nullptr;
    QTableView *Results = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit AdvancedSearchWindow(Frmmain &main);

    void createControls();
    void restoreSettings();
    void saveSettings() const;
    // Waits for the typing to pause, then searches.
    void filterChanged();
    void followForm();
    void offerAuthors(const QString &typed);

    Frmmain &m_main;
    FoundPoemsModel *m_model = nullptr;
    QStringListModel *m_authorNames = nullptr;
    QTimer m_pause;
    bool m_tunesRead = false;
    PoemFilter m_searched; // the filter the results were found with
};
