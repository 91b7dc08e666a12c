#include <QTest>
class TestButtonDrawing : public QObject { Q_OBJECT };
QTEST_MAIN(TestButtonDrawing)
#include "tst_buttondrawing.moc"
