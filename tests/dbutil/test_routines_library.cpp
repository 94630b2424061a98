#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "shell/SharedConnection.h"

#include <QTest>

using namespace finctb;

// The routines' default connection is the data module's: without the library loaded there
// is none, and they say so.
class TestRoutinesLibrary : public QObject
{
    Q_OBJECT

private slots:
    void routinesNeedTheLibrary();
};

void TestRoutinesLibrary::routinesNeedTheLibrary()
{
    QVERIFY_THROWS_EXCEPTION(Error, dbutil::EmpresaAtual(shell::Data_Base()));
}

QTEST_GUILESS_MAIN(TestRoutinesLibrary)
#include "test_routines_library.moc"
