#pragma once

#include "main/frmmain.h"
#include "platform/formregistry.h"
#include "support/fakeplatform.h"
#include "support/testcatalogue.h"

#include <QPointer>
#include <QRegion>
#include <QTest>

#include <functional>
#include <memory>

// The main window, shown, on a small catalogue with the fake platform: what
// the frame tests start from, and the command tests with a catalogue of their own.
class MainWindowFixture
{
public:
    // One era, one author with a biography, one poem.
    static void onePoem(TestCatalogue &cat)
    {
        const QString tang = cat.addEra(QStringLiteral("唐"));
        const QString libai = cat.addAuthor(QStringLiteral("李白"), tang, QStringLiteral("字太白"));
        cat.addPoem(
            libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光"), QStringLiteral("五言绝句"), QStringLiteral("0"));
    }

    // Call from init(); fails the test if the window does not come up. fill
    // builds the catalogue; without the fake platform the real one serves.
    void setUp(const std::function<void(TestCatalogue &)> &fill = onePoem, bool fakePlatform = true)
    {
        if (fakePlatform)
            fake = std::make_unique<FakePlatformScope>();
        cat = std::make_unique<TestCatalogue>();
        fill(*cat);
        cat->install();
        form = new Frmmain;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    // Call from cleanup().
    void tearDown()
    {
        FormRegistry::instance().setOnEmpty({});
        delete form;
        cat.reset();
        fake.reset();
    }

    std::unique_ptr<FakePlatformScope> fake;
    std::unique_ptr<TestCatalogue> cat;
    QPointer<Frmmain> form;
};

// The window's outline: its rectangle less three pixels at each top corner.
inline QRegion cornerCutShape(QSize size)
{
    const int right = size.width() - 1;
    QRegion shape(QRect(QPoint(0, 0), size));
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(right - 1, 0), QPoint(right, 0), QPoint(right, 1)})
        shape -= QRect(p, QSize(1, 1));
    return shape;
}
