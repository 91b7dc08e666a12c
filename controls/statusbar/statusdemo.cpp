// Shows the status bar as the main window holds it, and a second bar with
// the gripper, a picture and a disabled panel. Not a test: run it to look.

#include "platform/addresses.h"
#include "platform/fonts.h"
#include "platform/systemcolors.h"
#include "statusbar/xpdovanstatusbar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// A small book on the mask colour, which the bar leaves out.
QPixmap bookPicture()
{
    QPixmap picture(16, 16);
    picture.fill(QColor(255, 0, 255));
    QPainter painter(&picture);
    painter.fillRect(QRect(3, 2, 10, 12), QColor(40, 90, 160));
    painter.fillRect(QRect(5, 4, 6, 1), Qt::white);
    painter.fillRect(QRect(5, 6, 6, 1), Qt::white);
    return picture;
}

class DemoForm : public QWidget
{
public:
    DemoForm()
    {
        setWindowTitle(u"吟墨轩 v3.0"_s);
        setFont(Fonts::songTi(9));
        setMinimumSize(300, 120);

        m_sta->setObjectName(u"Sta"_s);
        m_sta->setBackColor(SystemColors::oleRgb(236, 233, 216));
        m_sta->setForeColor(SystemColors::oleSystemColor(SystemColors::ButtonText));
        m_sta->setForeColorDissabled(SystemColors::oleSystemColor(SystemColors::GrayText));
        m_sta->setMaskColor(SystemColors::oleRgb(255, 0, 255));
        m_sta->setShowGripper(false);
        m_sta->AddPanel(100, u"吟墨轩 v3.0   "_s, QString(), true);
        m_sta->AddPanel(700,
            u"由于吟墨轩数据库庞大,软件提供的只是简版，更多的诗词请在网址搜索:"_s + HomePageAddress() + QString(32, u' '),
            QString(), true);

        m_spare->setObjectName(u"spare"_s);
        m_spare->AddPanel(140, u"带图片的面板"_s, u"picture and text"_s, true, bookPicture());
        m_spare->AddPanel(120, u"已停用"_s, u"a disabled panel"_s, false);
        m_spare->AddPanel(160, u"a text too long for its panel, cut at a word"_s, u"third"_s, true);

        for (xpDovanStatusBar *bar : {m_sta, m_spare}) {
            connect(bar, &xpDovanStatusBar::Click, this,
                [this, bar](int panel) { m_events->setText(u"%1: Click(%2)"_s.arg(bar->objectName()).arg(panel)); });
            connect(bar, &xpDovanStatusBar::DblClick, this,
                [this, bar](int panel) { m_events->setText(u"%1: DblClick(%2)"_s.arg(bar->objectName()).arg(panel)); });
        }
        m_events->move(10, 10);
        m_events->resize(400, 20);
        resize(633, 160);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The main window's place for its bar, and the spare bar along the bottom edge.
        m_sta->setGeometry(5, height() - 25 - 5 - 30, width() - 11, 25);
        m_spare->setGeometry(0, height() - 25, width(), 25);
    }

private:
    xpDovanStatusBar *m_sta = new xpDovanStatusBar(this);
    xpDovanStatusBar *m_spare = new xpDovanStatusBar(this);
    QLabel *m_events = new QLabel(u"Click a panel."_s, this);
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Fonts::install();
    DemoForm form;
    form.show();
    return app.exec();
}
