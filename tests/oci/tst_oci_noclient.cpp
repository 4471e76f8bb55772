#include <QtTest>

class TestOcinoclient : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestOcinoclient)
#include "tst_oci_noclient.moc"
