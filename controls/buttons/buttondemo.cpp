// Both push buttons in every state, side by side, for a look by eye. The
// pressed, focused and hovered samples are put in their state by the same
// input a user would give; the live row answers to the real mouse and keys.

#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// RGB32 holds no alpha, so the black left around the 12 by 10 block can drop out only by matching
// a mask colour. Nothing in the drawing itself may be pure black.
QImage samplePicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::black); // the mask colour
    QPainter painter(&image);
    painter.fillRect(2, 3, 12, 10, QColor(230, 180, 40));
    painter.fillRect(2, 3, 12, 2, QColor(160, 110, 20));
    painter.setPen(QColor(20, 60, 160));
    painter.drawLine(4, 8, 11, 8);
    return image;
}

// The host becomes the Qt parent and so owns the button. The fixed size keeps the grid from
// stretching a sample, whose caption and picture placement depend on its size.
template<typename Button> Button *sample(QWidget *host, const QString &caption, QSize size)
{
    auto *button = new Button(host);
    button->setFont(Fonts::songTi(9));
    button->setCaption(caption);
    button->setFixedSize(size);
    return button;
}

// sendEvent delivers the press before it returns, and no release follows, so the button stays in
// the state the press puts it in. The point (5, 5) lies inside even the smallest samples, 55 by 17
// and 21 by 21.
void holdDown(CommandButton *button)
{
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
}

// Differs from holdDown in naming no mouse button, neither as the cause nor as held, so the move
// reads as plain pointing and not as a drag.
void hoverOver(CommandButton *button)
{
    const QPointF at(5, 5);
    QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &move);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Fonts::install();

    QWidget window;
    window.setWindowTitle(u"按钮"_s);
    auto *grid = new QGridLayout(&window);
    const QStringList states = {u"正常"_s, u"焦点"_s, u"悬停"_s, u"按下"_s, u"禁用"_s, u"实时"_s};
    // Grid row 0 and column 0 hold the headings, so state s stands in grid column s + 1 and sample
    // row r in grid row r + 1.
    for (int column = 0; column < states.size(); ++column)
        grid->addWidget(new QLabel(states.at(column)), 0, column + 1);

    struct Row
    {
        // A widget can stand in one grid cell only, so a row keeps a function that makes a fresh
        // button for each state instead of a button.
        QString name;
        std::function<CommandButton *(QWidget *)> make;
    };
    const QList<Row> rows = {
        {u"XpCommand"_s,
            [](QWidget *host) {
                return sample<XpCommand>(host, u"确定新增    "_s, {73, 22});
            }},
        {u"XpCommand 图"_s,
            [](QWidget *host) {
                auto *button = sample<XpCommand>(host, QString(), {21, 21});
                button->setPicture(samplePicture());
                return button;
            }},
        {u"XpCommand 图文"_s,
            [](QWidget *host) {
                // The two trailing blanks make room for the two Chinese characters: the caption
                // has 8 characters, which allow 8 bytes, and 帮助(&H) takes exactly 4 + 4.
                auto *button = sample<XpCommand>(host, u"帮助(&H)  "_s, {90, 26});
                button->setPicture(samplePicture());
                return button;
            }},
        {u"FlatCmd 菜单"_s,
            [](QWidget *host) {
                auto *button = sample<FlatCmd>(host, u"文件(&F)  "_s, {55, 17});
                button->setNoBorderEffect(true);
                return button;
            }},
        {u"FlatCmd 工具"_s,
            [](QWidget *host) {
                auto *button = sample<FlatCmd>(host, QString(), {25, 19});
                button->setNoBorderEffect(true);
                button->setBackColor(16777215);
                button->setPictureSize(2);
                button->setPicture(samplePicture());
                return button;
            }},
        {u"FlatCmd 边框"_s,
            [](QWidget *host) {
                auto *button = sample<FlatCmd>(host, u"收藏(&S)  "_s, {80, 22});
                button->setPictureSize(2);
                button->setPicture(samplePicture());
                return button;
            }},
    };

    // The column numbers tested below follow the order of states: 1 is 焦点, 2 悬停, 3 按下 and 4 禁用,
    // while 0 and 5 stay untouched. Reordering that list means changing these tests too.
    QList<CommandButton *> focused, hovered, held;
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(new QLabel(rows.at(r).name), r + 1, 0);
        for (int column = 0; column < states.size(); ++column) {
            CommandButton *button = rows.at(r).make(&window);
            grid->addWidget(button, r + 1, column + 1);
            if (column == 1)
                focused << button;
            if (column == 2)
                hovered << button;
            if (column == 3)
                held << button;
            if (column == 4)
                button->setEnabled(false);
        }
    }
    window.show();

    // States need a shown window; the hover samples keep their look until
    // the real pointer has been over them and left.
    // "--grab <file>" saves the window as a picture and ends.
    const QStringList arguments = QCoreApplication::arguments();
    // indexOf gives -1 when the option is absent, and index 0 is the program itself. With "--grab"
    // as the last argument the name stays empty and the window simply remains open.
    const qsizetype grab = arguments.indexOf(u"--grab"_s);
    const QString grabFile = grab > 0 && grab + 1 < arguments.size() ? arguments.at(grab + 1) : QString();

    // The zero timer fires once app.exec() runs, after show(). The button lists are captured by
    // copy; window is captured by reference, which holds because it lives until main returns.
    QTimer::singleShot(0, &window, [=, &window] {
        for (CommandButton *button : held)
            holdDown(button);
        for (CommandButton *button : hovered)
            hoverOver(button);
        for (CommandButton *button : focused) {
            button->setFocus();
            // Each sample shows its focus look; only one keeps the focus.
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(button, &in);
        }
        // Comes after the input above, so that the saved picture shows the states it produced.
        if (!grabFile.isEmpty()) {
            window.grab().save(grabFile);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
