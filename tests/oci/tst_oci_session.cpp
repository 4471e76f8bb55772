#include <QtTest>

class TestOcisession : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestOcisession)
#include "tst_oci_session.moc"
