/* A minimal host: connects, leaves its session parameters, loads the plug-in, hands over
 * its connection, releases the plug-in, and checks what it finds afterwards.
 * Usage: plain_host PLUGIN CONNINFO [open|busy|rehand]    (exit 0 when every check holds)
 * "open" also asks for the consultation, modally, after DBSync; "busy" calls DBSync while
 * the connection still waits for the reply to a statement of the host's; "rehand" calls
 * DBSync a second time without a handle, an error for the exception dialog. */
#include <dlfcn.h>
#include <libpq-fe.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*DBSyncFn)(int32_t, PGconn*, int32_t);
typedef void (*WindowFn)(int32_t, uint32_t);
typedef void (*LibExitFn)(void);

static int fail(const char* what, PGconn* conn)
{
    fprintf(stderr, "plain_host: %s%s%s\n", what, conn ? ": " : "",
            conn ? PQerrorMessage(conn) : "");
    return 1;
}

static long count(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    long n = PQresultStatus(r) == PGRES_TUPLES_OK ? atol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

/* Sends a statement on conn that waits for an advisory lock the returned connection holds. */
static PGconn* leaveWaiting(PGconn* conn, const char* conninfo)
{
    PGconn* holder = PQconnectdb(conninfo);
    if (PQstatus(holder) != CONNECTION_OK ||
        count(holder, "select 1 from pg_advisory_lock(35)") != 1 ||
        !PQsendQuery(conn, "select pg_advisory_lock(35)")) {
        PQfinish(holder);
        return NULL;
    }
    return holder;
}

/* Lets the waiting statement end and reads its reply; 0 when it succeeded. */
static int finishWaiting(PGconn* conn, PGconn* holder)
{
    int failed = count(holder, "select 1 from pg_advisory_unlock(35)") != 1;
    PGresult* r;
    while ((r = PQgetResult(conn)) != NULL) {
        failed |= PQresultStatus(r) != PGRES_TUPLES_OK;
        PQclear(r);
    }
    PQfinish(holder);
    return failed;
}

int main(int argc, char** argv)
{
    const char* mode = argc == 4 ? argv[3] : "";
    if (argc != 3 && !(argc == 4 && (strcmp(mode, "open") == 0 || strcmp(mode, "busy") == 0 ||
                                     strcmp(mode, "rehand") == 0)))
        return fail("usage: plain_host PLUGIN CONNINFO [open|busy|rehand]", NULL);
    const int busy = strcmp(mode, "busy") == 0;
    PGconn* conn = PQconnectdb(argv[2]);
    if (PQstatus(conn) != CONNECTION_OK)
        return fail("connect", conn);
    PGresult* r = PQexec(
        conn,
        "insert into talor.talor_session (name, c_value, n_value) values "
        "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '1', 2), ('HOST_ONLY', 'keep', 3)");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        return fail("insert session rows", conn);
    PQclear(r);

    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "plain_host: dlopen: %s\n", dlerror());
        return 1;
    }
    DBSyncFn dbsync = (DBSyncFn)dlsym(lib, "DBSync");
    WindowFn conferencia = (WindowFn)dlsym(lib, "Ex_F_RConferenciaContabilFinanceiro");
    WindowFn divergencia = (WindowFn)dlsym(lib, "Ex_F_DivergenciaContabilFinanceiro");
    LibExitFn libexit = (LibExitFn)dlsym(lib, "LibExit");
    if (!dbsync || !conferencia || !divergencia || !libexit)
        return fail("an export is missing", NULL);

    PGconn* holder = NULL;
    if (busy && (holder = leaveWaiting(conn, argv[2])) == NULL)
        return fail("leave a statement waiting", conn);
    dbsync(0, conn, 0);
    if (busy && finishWaiting(conn, holder))
        return fail("the waiting statement", conn);
    if (strcmp(mode, "open") == 0)
        divergencia(0, 1);
    if (strcmp(mode, "rehand") == 0)
        dbsync(0, NULL, 0);
    libexit();
    libexit(); /* a second call frees nothing */
    dlclose(lib);

    if (PQstatus(conn) != CONNECTION_OK)
        return fail("the host connection was closed", conn);
    /* DBSync on a busy connection cannot read them. */
    if (!busy &&
        count(conn, "select count(*) from talor.talor_session where name like '*BDE*%'") != 0)
        return fail("session parameters were not consumed", conn);
    if (count(conn, "select count(*) from talor.talor_session where name = 'HOST_ONLY'") != 1)
        return fail("a row without the marker was touched", conn);
    PQfinish(conn);
    puts("plain_host: ok");
    return 0;
}
