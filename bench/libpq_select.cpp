// The plain client the report screen's whole program is measured against:
// connects to ADDRESS, runs SQL with the values given ($1, $2, ...) as the
// program sends a query with values (PQexecParams, the whole result), reads
// every value of every row, and ends. Prints the rows; exit status 1 when
// the connection or the query fails.
//
//   libpq_select ADDRESS SQL [VALUE...]
#include <libpq-fe.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: libpq_select ADDRESS SQL [VALUE...]\n");
        return 2;
    }
    PGconn* conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    std::vector<const char*> values(argv + 3, argv + argc);
    PGresult* r = PQexecParams(conn, argv[2], static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        PQclear(r);
        PQfinish(conn);
        return 1;
    }
    unsigned long bytes = 0, sum = 0;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int c = 0; c < PQnfields(r); ++c)
            if (!PQgetisnull(r, row, c)) {
                const char* v = PQgetvalue(r, row, c);
                const int n = PQgetlength(r, row, c);
                bytes += static_cast<unsigned long>(n);
                if (n > 0) sum += static_cast<unsigned char>(v[0]);
            }
    std::printf("%d rows, %lu bytes (%lu)\n", PQntuples(r), bytes, sum);
    PQclear(r);
    PQfinish(conn);
    return 0;
}
