// The start-up baseline: the least a Qt Core program does to answer from the
// catalogue. It opens pinball.mdb through Qt SQL, reads one figure and prints it.
//
//   bench_startup_baseline DATADIR

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup_baseline DATADIR\n");
        return 2;
    }
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/pinball.mdb"));
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM Tables")) && q.next())
            count = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    std::printf("%d\n", count);
    return count >= 0 ? 0 : 1;
}
