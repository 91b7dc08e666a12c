// The program as a screen reader meets it on the desktop's accessibility
// bus: the main window is a frame and each dialog a dialog, named by their
// captions; an open menu, with its entries, stands under the button that
// opened it, and its opening is announced. A small reader (atspireader.py,
// on the AT-SPI library) walks the tree from the application as a screen
// reader does; the test's own session bus starts the accessibility bus.
#include "buttons/flatcmd.h"
#include "commandsfixture.h"
#include "platform/fonts.h"
#include "support/atspitree.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using AtspiTree::findNode;
using AtspiTree::kReaderTimeout;
using AtspiTree::readerArguments;

QString describe(const QJsonObject &node)
{
    return node.value(u"role"_s).toString() + u" \""_s + node.value(u"name"_s).toString() + u'"';
}

} // namespace

class TestCommandsAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsAreAFrameAndDialogs();
    void openMenuStandsUnderItsButton();
    void openingMenuIsAnnounced();

private:
    // The application's tree as the reader reads it, once the reader can
    // see the main window; empty when it never could.
    QJsonObject readTree();
    // Runs the reader while the event loop answers it; its output.

    CommandsFixture m_f;
};

void TestCommandsAccessible::initTestCase()
{
    Fonts::install();
}

void TestCommandsAccessible::init()
{
    m_f.setUp();
}

void TestCommandsAccessible::cleanup()
{
    m_f.tearDown();
}

QJsonObject TestCommandsAccessible::readTree()
{
    return AtspiTree::read([](const QJsonObject &tree) {
        return !findNode(tree, [](const QJsonObject &node) { return node.value(u"name"_s) == Frmmain::kCaption; }).isEmpty();
    });
}

void TestCommandsAccessible::windowsAreAFrameAndDialogs()
{
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    FrmMenu &menu = m_f.menu();
    for (QAction *opens : {menu.mAdd, menu.mEdit, menu.mAddUser, menu.mAddYear, menu.About})
        opens->trigger();

    const QJsonObject tree = readTree();
    QVERIFY(!tree.isEmpty());
    QStringList windows;
    for (const QJsonValue child : tree.value(u"children"_s).toArray()) {
        // The hidden menu form stays out of sight.
        if (child.toObject().value(u"showing"_s).toBool())
            windows << describe(child.toObject());
    }
    windows.sort();
    QStringList expected = {u"frame \"吟墨轩 v3.0\""_s, u"dialog \"新增诗词\""_s, u"dialog \"编辑诗词\""_s,
        u"dialog \"新增作者\""_s, u"dialog \"新增年代\""_s, u"dialog \"关于软件\""_s};
    expected.sort();
    QCOMPARE(windows, expected);
}

void TestCommandsAccessible::openMenuStandsUnderItsButton()
{
    Frmmain *form = m_f.form;
    // Closed, the menu is not there; open, it is the button's last child.
    const auto menuUnder = [](const QJsonObject &tree, const QString &buttonName) {
        const QJsonObject button = findNode(tree, [&](const QJsonObject &node) {
            return node.value(u"name"_s) == buttonName && node.value(u"role"_s) != u"popup menu"_s;
        });
        return findNode(button, [](const QJsonObject &node) { return node.value(u"role"_s) == u"popup menu"_s; });
    };
    QVERIFY(menuUnder(readTree(), u"编辑(E)"_s).isEmpty());

    QTest::mouseClick(form->FlatCmd3, Qt::LeftButton);
    QTRY_VERIFY(m_f.menu().Edit->isVisible());
    const QJsonObject menu = menuUnder(readTree(), u"编辑(E)"_s);
    QCOMPARE(menu.value(u"name"_s).toString(), u"编辑"_s);
    QStringList entries;
    for (const QJsonValue value : menu.value(u"children"_s).toArray()) {
        const QJsonObject entry = value.toObject();
        QStringList keys;
        for (const QJsonValue key : entry.value(u"keys"_s).toArray())
            keys << key.toString();
        entries << describe(entry) + (entry.value(u"enabled"_s).toBool() ? u" enabled"_s : u" disabled"_s)
                + (keys.isEmpty() ? QString() : u" "_s + keys.join(u','));
    }
    QCOMPARE(entries,
        QStringList({u"menu item \"新增作者(A)\" enabled Alt+A"_s, u"menu item \"新增年代(Y)\" enabled Alt+Y"_s,
            u"menu item \"新增诗词(D)\" enabled Alt+D"_s, u"menu item \"编辑诗词(E)\" enabled Alt+E"_s,
            u"menu item \"删除诗词(K)\" enabled Alt+K"_s, u"menu item \"删除作者(M)\" enabled Alt+M"_s,
            u"separator \"\" disabled"_s, u"menu item \"复制诗词(C)\" enabled Alt+C"_s, u"separator \"\" disabled"_s,
            // Nothing deleted yet: nothing to undo.
            u"menu item \"撤销删除(U)\" disabled Ctrl+Z"_s}));

    m_f.menu().Edit->close();
    QTRY_VERIFY(!m_f.menu().Edit->isVisible());
    QVERIFY(menuUnder(readTree(), u"编辑(E)"_s).isEmpty());
}

void TestCommandsAccessible::openingMenuIsAnnounced()
{
    QVERIFY(!readTree().isEmpty()); // the application is on the bus
    QProcess reader;
    reader.start(u"/usr/bin/python3"_s, readerArguments(u"listen"_s));
    QVERIFY(QTest::qWaitFor([&] { return reader.canReadLine() || reader.state() == QProcess::NotRunning; }, kReaderTimeout));
    QCOMPARE(reader.readLine().trimmed(), QByteArray("ready"));

    QTest::mouseClick(m_f.form->FlatCmd4, Qt::LeftButton);
    QTRY_VERIFY(m_f.menu().ChaKan->isVisible());
    const QJsonObject heard = QJsonDocument::fromJson(AtspiTree::output(reader)).object();
    QCOMPARE(heard.value(u"opened"_s).toString(), u"popup menu \"查看\""_s);
}

QTEST_MAIN(TestCommandsAccessible)
#include "tst_commandsaccessible.moc"
