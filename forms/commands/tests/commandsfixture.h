#pragma once

#include "commands/frmmenu.h"
#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/poemlistview.h"
#include "maintesting/mainwindowfixture.h"
#include "store/sqlite.h"

#include <QTest>
#include <QTreeWidget>

// The main window with its commands attached, shown, on a small catalogue:
//   唐: 李白 (biography "字太白"): 静夜思 (not a favourite), 将进酒 (a favourite)
//       杜甫 (no biography):     春望 (not a favourite)
//   宋: 苏轼:                     水调歌头 (a favourite)
// The fake platform is installed unless the test asks for the real one.
class CommandsFixture : public MainWindowFixture
{
public:
    enum class Platform { Fake, Real };

    // Call from init(); fails the test if the window does not come up.
    void setUp(Platform kind = Platform::Fake)
    {
        MainWindowFixture::setUp([this](TestCatalogue &cat) { fill(cat); }, kind == Platform::Fake);
        if (form)
            FrmMenu::attach(*form);
    }

    FrmMenu &menu() { return FrmMenu::Load(*form); }

    QTreeWidgetItem *node(const QString &key) const
    {
        for (QTreeWidgetItemIterator it(form->TreeV); *it; ++it) {
            if ((*it)->data(0, ItemDataRole::Key).toString() == key)
                return *it;
        }
        return nullptr;
    }

    // The keys of the tree's nodes in order, the current one in brackets.
    QStringList treeKeys() const
    {
        QStringList keys;
        for (QTreeWidgetItemIterator it(form->TreeV); *it; ++it) {
            const QString key = (*it)->data(0, ItemDataRole::Key).toString();
            keys << (*it == form->TreeV->currentItem() ? QLatin1Char('[') + key + QLatin1Char(']') : key);
        }
        return keys;
    }

    // Clicks a node of the tree as the user does.
    void clickNode(const QString &key)
    {
        QTreeWidgetItem *target = node(key);
        QVERIFY2(target, qPrintable(key));
        form->TreeV->scrollToItem(target);
        QTest::mouseClick(form->TreeV->viewport(), Qt::LeftButton, {}, form->TreeV->visualItemRect(target).center());
        QCOMPARE(form->TreeV->currentItem(), target);
    }

    // Picks the poem at index (from 1) in the list and shows it.
    void showPoem(int index)
    {
        form->ListView1->setSelectedIndex(index);
        form->ListView1_Click();
    }

    // Every poem row left, in id order: its title and fav.
    QStringList poemRows()
    {
        QStringList rows;
        sqlite::Statement poems(cat->db(), QStringLiteral("SELECT Title, fav FROM shici ORDER BY id"));
        while (poems.step())
            rows << poems.text(0) + QLatin1Char(':') + poems.text(1);
        return rows;
    }

    // The titles of the poem list, the current one in brackets.
    QStringList listed() const
    {
        QStringList titles;
        const PoemListView *list = form->ListView1;
        for (int row = 0; row < list->listCount(); ++row) {
            const QString title = list->model()->index(row, 0).data().toString();
            titles << (row + 1 == list->selectedIndex() ? QLatin1Char('[') + title + QLatin1Char(']') : title);
        }
        return titles;
    }

    QString tang, song, libai, dufu, sushi;
    QString jingyesi, jiangjinjiu, chunwang, shuidiao;

private:
    void fill(TestCatalogue &cat)
    {
        tang = cat.addEra(QStringLiteral("唐"));
        song = cat.addEra(QStringLiteral("宋"));
        libai = cat.addAuthor(QStringLiteral("李白"), tang, QStringLiteral("字太白"));
        dufu = cat.addAuthor(QStringLiteral("杜甫"), tang);
        sushi = cat.addAuthor(QStringLiteral("苏轼"), song, QStringLiteral("号东坡居士"));
        jingyesi = cat.addPoem(libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光\r\n疑是地上霜"),
            QStringLiteral("五言绝句"), QStringLiteral("0"));
        jiangjinjiu = cat.addPoem(libai, QStringLiteral("将进酒"), QStringLiteral("君不见"), QString(), QStringLiteral("1"));
        chunwang = cat.addPoem(
            dufu, QStringLiteral("春望"), QStringLiteral("国破山河在"), QStringLiteral("五言律诗"), QStringLiteral("0"));
        shuidiao = cat.addPoem(sushi, QStringLiteral("水调歌头"), QStringLiteral("明月几时有"), QString(), QStringLiteral("1"));
    }
};
