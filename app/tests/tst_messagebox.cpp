// Real message boxes on an X server, through the program's own platform:
// whatever the system's language (the tests run in English), the standard
// buttons read in Chinese with their access keys, and a button's key
// answers the box; a box prepared ahead shows nothing, and the box shown
// after it is the one asked for.
#include "app/application.h"
#include "platform/qtplatform.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Looks on the timer's ticks for the message box the test is about to
// show, and hands it to answer once it is up and painted.
void answerOncePainted(QTimer &answering, const std::function<void(QMessageBox *)> &answer)
{
    answering.setInterval(20);
    QObject::connect(&answering, &QTimer::timeout, &answering, [&answering, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box, 0))
            return;
        answering.stop();
        answer(box);
    });
    answering.start();
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void standardButtonsReadInChinese_data();
    void standardButtonsReadInChinese();
    void preparedBoxShowsNothing();
};

void TestMessageBox::standardButtonsReadInChinese_data()
{
    QTest::addColumn<Platform::Buttons>("buttons");
    QTest::addColumn<QStringList>("texts"); // OK, Yes, No, Cancel as the box has them
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<Platform::Answer>("answer");

    QTest::newRow("OK") << Platform::Buttons::Ok << QStringList {u"确定"_s} << QKeyCombination(Qt::Key_Return)
                        << Platform::Answer::Ok;
    QTest::newRow("OK, Cancel") << Platform::Buttons::OkCancel << QStringList {u"确定"_s, u"取消"_s}
                                << QKeyCombination(Qt::Key_Escape) << Platform::Answer::Cancel;
    QTest::newRow("Yes, No") << Platform::Buttons::YesNo << QStringList {u"是(&Y)"_s, u"否(&N)"_s}
                             << QKeyCombination(Qt::AltModifier, Qt::Key_N) << Platform::Answer::No;
    QTest::newRow("Yes, No, Cancel") << Platform::Buttons::YesNoCancel << QStringList {u"是(&Y)"_s, u"否(&N)"_s, u"取消"_s}
                                     << QKeyCombination(Qt::AltModifier, Qt::Key_Y) << Platform::Answer::Yes;
}

void TestMessageBox::standardButtonsReadInChinese()
{
    QFETCH(Platform::Buttons, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QKeyCombination, key);
    QFETCH(Platform::Answer, answer);

    // Read the box's buttons, then press the key.
    QStringList shown;
    QTimer answering;
    answerOncePainted(answering, [&](QMessageBox *box) {
        for (const QMessageBox::StandardButton standard :
            {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
            if (const QAbstractButton *button = box->button(standard))
                shown << button->text();
        }
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
    });

    QtPlatform platform;
    const Platform::Answer given = platform.messageBox(
        nullptr, {u"提示"_s, u"确定要删除这首诗词吗？"_s, Platform::Icon::Question, buttons, Platform::Answer::Ok});
    QCOMPARE(shown, texts);
    QCOMPARE(given, answer);
}

// Notes every window shown, and the message boxes among them as they show.
class ShownWindows : public QObject
{
public:
    ShownWindows() { qApp->installEventFilter(this); }
    QStringList titles;
    QStringList boxTexts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow()) {
            titles << widget->windowTitle();
            if (const auto *box = qobject_cast<QMessageBox *>(widget))
                boxTexts << box->text();
        }
        return false;
    }
};

void TestMessageBox::preparedBoxShowsNothing()
{
    const Platform::Message message {u"提示"_s, u"搜索完成！"_s, Platform::Icon::Information};
    QtPlatform platform;
    ShownWindows shown;
    platform.prepareMessageBox(nullptr, message);
    QCoreApplication::processEvents();
    QVERIFY2(shown.titles.isEmpty(), qPrintable(shown.titles.join(u", "_s)));
    const auto visible = [] {
        return std::ranges::count_if(QApplication::topLevelWidgets(), [](const QWidget *widget) { return widget->isVisible(); });
    };
    QCOMPARE(visible(), 0);

    // The box itself, answered with Return.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answering;
    answerOncePainted(answering, [&](QMessageBox *box) {
        icon = box->icon();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(platform.messageBox(nullptr, message), Platform::Answer::Ok);
    QCOMPARE(shown.titles, QStringList {u"提示"_s});
    QCOMPARE(shown.boxTexts, QStringList {u"搜索完成！"_s});
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(visible(), 0);
}

int main(int argc, char **argv)
{
    // The program's own application, which loads the translations.
    Application app(argc, argv);
    TestMessageBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagebox.moc"
