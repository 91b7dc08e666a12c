/*
 * Shows a single about box and opens the home page when its banner is clicked or the box is
 * closed. Show() reuses the box while the form registry still counts it as loaded. The constructor
 * enters it in the registry and closeEvent() takes it out again.
 */
#include "commands/frmabout.h"

#include "assets/assets.h"
#include "platform/accessibility.h"
#include "platform/addresses.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "platform/platform.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace {

// Becomes null by itself once the box is destroyed.
QPointer<FrmAbout> g_instance;

constexpr QSize kClientSize(301, 139);

} // namespace

FrmAbout &FrmAbout::Show(QWidget *owner)
{
    // A box that is closed but not yet destroyed still has a pointer here, so the registry is
    // asked as well.
    if (!g_instance || !FormRegistry::instance().isLoaded(g_instance))
        g_instance = new FrmAbout(owner);
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
    return *g_instance;
}

FrmAbout::FrmAbout(QWidget *owner)
    : QWidget(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    initAssets();
    Accessibility::setWindowRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于软件"));
    setFont(Fonts::songTi(9));
    setAutoFillBackground(true);
    setFixedSize(kClientSize);
    FormRegistry::instance().load(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("吟墨轩"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/skin/banner.png")));
    Image1->setGeometry(0, 0, 300, 100);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(HomePageAddress());
    Image1->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("当前版本：v3.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 112);
    Label1->adjustSize();

    // Centres on the owner's screen, without the task bar's area. For a free area of 1920 by 1040
    // at the origin the box goes to 959 - 150 = 809 and 519 - 69 = 450.
    if (const QScreen *screen = owner ? owner->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmAbout::Image1_Click()
{
    ShellOpen(this, HomePageAddress());
}

void FrmAbout::Form_Unload()
{
    ShellOpen(this, HomePageAddress());
}

// A QLabel has no click signal, so the banner's mouse releases are watched. The pointer must still
// be over the banner: dragging off it before letting go cancels the click.
bool FrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton && Image1->rect().contains(release->position().toPoint()))
            Image1_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmAbout::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closed by the user, or by the unloading of every form: either way the
    // box is unloaded, once.
    if (m_unloaded)
        return;
    // Set before the calls below, so that a further close event arriving during them does not open
    // the page again.
    m_unloaded = true;
    Form_Unload();
    FormRegistry::instance().unload(this);
}
