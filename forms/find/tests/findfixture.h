#pragma once

#include "commands/frmmenu.h"
#include "find/advancedsearchwindow.h"
#include "main/frmmain.h"
#include "maintesting/mainwindowfixture.h"

#include <QTest>

// The main window with its commands, on a catalogue where 明月 stands in
// titles, texts, notes and a biography:
//   唐: 李白 (biography "李白，字太白，好咏明月"): 静夜思, 月下独酌
//       杜甫 (no biography):                       春望
//   宋: 苏轼 (biography "号东坡居士"):             水调歌头
class FindFixture : public MainWindowFixture
{
public:
    // Call from init(); fails the test if the window does not come up.
    void setUp(bool fakePlatform = true)
    {
        MainWindowFixture::setUp([this](TestCatalogue &cat) { fill(cat); }, fakePlatform);
        if (form)
            FrmMenu::attach(*form);
    }

    FrmMenu &menu() { return FrmMenu::Load(*form); }

    // Opens the window from the view menu.
    AdvancedSearchWindow &open()
    {
        menu().mFind->trigger();
        AdvancedSearchWindow *window = AdvancedSearchWindow::instance();
        Q_ASSERT(window);
        return *window;
    }

    // Types the text into the box key by key, as an input method hands
    // over its characters.
    static void typeInto(QWidget *box, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Waits until the results follow the filter as it stands.
    static bool settled(const AdvancedSearchWindow &window)
    {
        return QTest::qWaitFor([&] { return !window.searchPending(); });
    }

    QString tang, song, libai, dufu, sushi;
    QString jingyesi, yuexia, chunwang, shuidiao;

private:
    void fill(TestCatalogue &cat)
    {
        tang = cat.addEra(QStringLiteral("唐"));
        song = cat.addEra(QStringLiteral("宋"));
        libai = cat.addAuthor(QStringLiteral("李白"), tang, QStringLiteral("李白，字太白，好咏明月"));
        dufu = cat.addAuthor(QStringLiteral("杜甫"), tang);
        sushi = cat.addAuthor(QStringLiteral("苏轼"), song, QStringLiteral("号东坡居士"));
        jingyesi
            = cat.addPoem(libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光\r\n疑是地上霜\r\n举头望明月\r\n低头思故乡"),
                QStringLiteral("明月：月亮"), QStringLiteral("0"));
        yuexia = cat.addPoem(libai, QStringLiteral("月下独酌"),
            QStringLiteral("花间一壶酒\r\n独酌无相亲\r\n举杯邀明月\r\n对影成三人"), QString(), QStringLiteral("0"));
        chunwang = cat.addPoem(dufu, QStringLiteral("春望"), QStringLiteral("国破山河在\r\n城春草木深"),
            QStringLiteral("五言律诗"), QStringLiteral("0"));
        shuidiao = cat.addPoem(
            sushi, QStringLiteral("水调歌头"), QStringLiteral("明月几时有\r\n把酒问青天"), QString(), QStringLiteral("0"));
    }
};
