/* A minimal host: connects, leaves its session parameters, loads the plug-in, hands over
 * its connection, releases the plug-in, and checks what it finds afterwards.
 * Usage: plain_host PLUGIN CONNINFO [open]    (exit 0 when every check holds)
 * With "open" it also asks for the consultation, modally, after DBSync. */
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

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "open") == 0))
        return fail("usage: plain_host PLUGIN CONNINFO [open]", NULL);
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

    dbsync(0, conn, 0);
    if (argc == 4)
        divergencia(0, 1);
    libexit();
    libexit(); /* a second call frees nothing */
    dlclose(lib);

    if (PQstatus(conn) != CONNECTION_OK)
        return fail("the host connection was closed", conn);
    if (count(conn, "select count(*) from talor.talor_session where name like '*BDE*%'") != 0)
        return fail("session parameters were not consumed", conn);
    if (count(conn, "select count(*) from talor.talor_session where name = 'HOST_ONLY'") != 1)
        return fail("a row without the marker was touched", conn);
    PQfinish(conn);
    puts("plain_host: ok");
    return 0;
}
