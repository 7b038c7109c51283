#include "host/db/postgres/pg_statement.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/db/db_codes.h"
#include "host/db/failure_text.h"
#include "host/db/postgres/pg_sql.h"

namespace host::db {

namespace {

// The types of the catalogue (pg_type.oid) the engine reads or sends.
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23,
              kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

ColumnKind kindOfType(Oid type) {
    switch (type) {
        case kBool:
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid:
            return ColumnKind::Integer;
        case kFloat4:
        case kFloat8:
            return ColumnKind::Real;
        case kNumeric:
            return ColumnKind::Decimal;
        case kBytea:
            return ColumnKind::Blob;
        default:
            return ColumnKind::Text;
    }
}

bool integerType(Oid type) {
    return type == kInt2 || type == kInt4 || type == kInt8;
}

// A numeric's text as the whole number it is ("7", "7.000"), as SQLite keeps a
// whole number in a numeric column: false when it has a fraction or does not
// fit 64 bits.
bool wholeNumber(std::string_view text, int64_t& out) {
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (point != std::string_view::npos &&
        text.find_first_not_of('0', point + 1) != std::string_view::npos)
        return false;
    const auto [ptr, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), out);
    return ec == std::errc() && ptr == whole.data() + whole.size();
}

int64_t parseInteger(std::string_view text) {
    if (text == "t") return 1;
    if (text == "f") return 0;
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc() && ptr == text.data() + text.size()) return v;
    // A numeric's whole number with its places ("7.0000") read exactly, where
    // a double would lose the digits past 2^53.
    if (wholeNumber(text, v)) return v;
    // A decimal or a float read as a whole number, as SQLite reads it.
    return static_cast<int64_t>(std::strtod(std::string(text).c_str(), nullptr));
}

}  // namespace

PgStatement::PgStatement(PgEngine& engine, std::string_view sql)
    : engine_(engine), link_(engine.link()) {
    pg::Translated translated = pg::translate(sql);
    sql_ = std::move(translated.sql);
    paramNames_ = std::move(translated.params);
    readOnly_ = pg::readsOnly(sql);
    bindings_.resize(paramNames_.size());
    // Every statement is prepared (the protocol's Parse takes DDL as well):
    // a statement the server cannot read fails here, as SQLite's prepare does.
    name_ = "jxc_" + std::to_string(++link_->statements);
    // Prepared and described on one connection: opened anew first when it
    // broke outside a unit.
    bool sent = false;  // libpq was asked (a null answer is then its own failure)
    const Result<PGresult*> described = engine_.roundTrip([this, &sent](PGconn* conn) -> PGresult* {
        sent = true;
        generation_ = link_->generation;
        engine_.serverCall();
        PGresult* made = PQprepare(conn, name_.c_str(), sql_.c_str(), 0, nullptr);
        if (PQresultStatus(made) != PGRES_COMMAND_OK) return made;
        PQclear(made);
        engine_.serverCall();
        return PQdescribePrepared(conn, name_.c_str());
    });
    PGresult* answer = described.valueOr(nullptr);
    if (!answer || PQresultStatus(answer) != PGRES_COMMAND_OK) {
        failure_ = answer || sent ? engine_.failureOf(answer) : described.status();
        PQclear(answer);
        ok_ = false;
        return;
    }
    describedBy_ = &name_;
    inferred_.resize(static_cast<size_t>(PQnparams(answer)));
    for (size_t i = 0; i < inferred_.size(); ++i)
        inferred_[i] = PQparamtype(answer, static_cast<int>(i));
    describe(answer);
    PQclear(answer);
}

PgStatement::~PgStatement() {
    if (result_) PQclear(result_);
    result_ = nullptr;
    if (!link_->closing) endStream();
    if (link_->closing || !link_->conn || !ok_) return;
    // The prepared statements go with the connection; one a cursor made for
    // itself goes now, so that a long session does not gather them.
    auto deallocate = [&](const std::string& name) {
        const std::string sql = "DEALLOCATE " + name;
        engine_.serverCall();
        PQclear(PQexec(link_->conn, sql.c_str()));
    };
    if (PQtransactionStatus(link_->conn) == PQTRANS_INERROR) return;
    // Prepared on a connection that is gone: nothing of it on this one (a
    // DEALLOCATE of an unknown name would fail the unit open now).
    if (generation_ != link_->generation || PQstatus(link_->conn) != CONNECTION_OK) return;
    deallocate(name_);
    for (const auto& [types, name] : typed_) deallocate(name);
}

Status PgStatement::prepareNamed(const std::string& name, const std::vector<Oid>& types) {
    engine_.serverCall();
    PGresult* r = PQprepare(link_->conn, name.c_str(), sql_.c_str(), static_cast<int>(types.size()),
                            types.empty() ? nullptr : types.data());
    Status done =
        r && PQresultStatus(r) == PGRES_COMMAND_OK ? Status::success() : engine_.failureOf(r);
    PQclear(r);
    return done;
}

void PgStatement::describe(const pg_result* result) {
    const int n = PQnfields(result);
    columns_.resize(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        Column& column = columns_[static_cast<size_t>(c)];
        column.name = PQfname(result, c);
        column.type = PQftype(result, c);
        column.mod = PQfmod(result, c);
        column.table = PQftable(result, c);
        column.kind = kindOfType(column.type);
    }
}

int PgStatement::parameterIndex(const char* name) const {
    for (size_t i = 0; i < paramNames_.size(); ++i)
        if (paramNames_[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

std::string PgStatement::parameterName(int index) const {
    if (index < 1 || index > parameterCount()) return "";
    return paramNames_[static_cast<size_t>(index) - 1];
}

PgStatement::Binding PgStatement::given(std::string text, Oid natural, bool whole) {
    Binding b;
    b.text = std::move(text);
    b.null = false;
    b.natural = natural;
    b.whole = whole;
    return b;
}

Status PgStatement::set(int index, Binding binding) {
    if (index < 1 || index > parameterCount()) return Status::success();
    bindings_[static_cast<size_t>(index) - 1] = std::move(binding);
    return Status::success();
}

Status PgStatement::bind(int index, const Value& value) {
    switch (value.type()) {
        case ValueType::Null:
            return bindNull(index);
        case ValueType::String:
            return bindText(index, value.str());
        case ValueType::Integer:
            return bindInt(index, value.integer());
        case ValueType::Decimal: {
            const Decimal d = value.decimal();
            return set(index, given(d.toString(), kNumeric, d.normalized().scale() == 0));
        }
        case ValueType::Date:
        case ValueType::DateTime:
            return set(index, given(value.toString(), kTimestamp, true));
        case ValueType::Time:
            return set(index, given(value.toString(), kTime, true));
        case ValueType::Boolean:
            return bindInt(index, value.boolean() ? 1 : 0);
    }
    return bindNull(index);
}

Status PgStatement::bindNull(int index) {
    return set(index, {});
}

Status PgStatement::bindInt(int index, int64_t v) {
    return set(index, given(std::to_string(v), kInt8, true));
}

Status PgStatement::bindDouble(int index, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return set(index, given(buf, kFloat8, v == static_cast<double>(static_cast<int64_t>(v))));
}

Status PgStatement::bindText(int index, std::string_view text) {
    return set(index, given(std::string(text), 0, true));
}

Status PgStatement::bindOwnedText(int index, std::string&& text) {
    return set(index, given(std::move(text), 0, true));
}

Status PgStatement::bindTextInPlace(int index, std::string_view text) {
    Binding b;
    b.null = false;
    b.inPlace = text;
    b.placed = true;
    return set(index, std::move(b));
}

void PgStatement::clearBindings() {
    for (Binding& b : bindings_) b = Binding{};
}

std::vector<PgStatement::Oid> PgStatement::typesFor(bool& given) const {
    // Where the server inferred a text (a parameter with nothing to tell
    // its type) a number or a date goes as what it is, and a number with a
    // fraction where the server inferred a whole number as a numeric.
    std::vector<Oid> types = inferred_;
    given = false;
    for (size_t i = 0; i < bindings_.size() && i < types.size(); ++i) {
        const Binding& b = bindings_[i];
        if (b.null || b.natural == 0) continue;
        const bool asText = types[i] == kText && b.natural != kText;
        const bool fraction = integerType(types[i]) && !b.whole;
        if (asText || fraction) {
            types[i] = b.natural;
            given = true;
        }
    }
    if (!given) return types;
    // A null the server took for a text is left for it to infer again from
    // the types now given: in a multi-row VALUES a null of one row and a
    // number of another in the same column are one numeric column, where a
    // text and a numeric cannot be matched.
    for (size_t i = 0; i < bindings_.size() && i < types.size(); ++i)
        if (bindings_[i].null && types[i] == kText && inferred_[i] == kText) types[i] = 0;
    return types;
}

Result<const std::string*> PgStatement::statementFor() {
    // The statement is prepared again with the types typesFor() gives, once.
    bool given = false;
    std::vector<Oid> types = typesFor(given);
    if (!given) return &name_;
    auto it = typed_.find(types);
    if (it != typed_.end()) return &it->second;
    std::string name = "jxc_" + std::to_string(++link_->statements);
    if (Status made = prepareNamed(name, types); !made) return made;
    return &typed_.emplace(types, std::move(name)).first->second;
}

Status PgStatement::onThisConnection() {
    if (generation_ == link_->generation) return Status::success();
    // The connection was opened anew: the statement is prepared on it again
    // under its name, and the forms with a value's own type as they are
    // next needed.
    generation_ = link_->generation;
    typed_.clear();
    describedBy_ = nullptr;
    Status again = prepareNamed(name_, {});
    ok_ = again.ok();
    return again;
}

std::vector<const char*> PgStatement::valuesToSend() {
    std::vector<const char*> values(bindings_.size());
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        std::string& text = bindings_[i].text;
        if (b.placed) text.assign(b.inPlace);
        // A whole number sent where the server takes an integer: its
        // digits without the places ("5.00" as "5").
        if (!b.null && b.natural == kNumeric && b.whole && i < inferred_.size() &&
            integerType(inferred_[i])) {
            if (const auto d = Decimal::parse(text)) text = d->normalized().toString();
        }
        values[i] = b.null ? nullptr : text.c_str();
    }
    return values;
}

Result<StepResult> PgStatement::step() {
    if (streaming_) return nextStreamed();
    if (!result_) {
        const std::vector<const char*> values = valuesToSend();
        const bool stream = streamNext_;
        streamNext_ = false;
        // A query with values is planned for the values of each run: a
        // prepared statement's plan made for any values (which the server
        // switches to after a few runs) reads a range of days as if it were
        // a day, where the values' own plan scans it. Planning a query costs
        // little beside reading its rows; a write keeps its prepared plan.
        const bool planned = readOnly_ && !values.empty();
        const std::string* name = nullptr;
        bool unanswered = false;
        Status unsent;  // why the statement could not be sent on the connection
        const Result<PGresult*> r = engine_.roundTrip([&](PGconn* conn) -> PGresult* {
            unsent = onThisConnection();
            if (!unsent) return nullptr;
            std::vector<Oid> types;
            if (planned) {
                bool given = false;
                types = typesFor(given);
                // With a value's own type the result's columns may differ
                // from the prepared statement's: described from the result.
                name = given ? &retyped_ : &name_;
                if (given) describedBy_ = nullptr;
            } else {
                Result<const std::string*> prepared = statementFor();
                if (!prepared) {
                    unsent = prepared.status();
                    return nullptr;
                }
                name = *prepared;
            }
            engine_.serverCall();
            const int n = static_cast<int>(values.size());
            const char* sql = sql_.c_str();
            if (!stream) {
                PGresult* got = planned ? PQexecParams(conn, sql, n, types.data(), values.data(),
                                                       nullptr, nullptr, 0)
                                        : PQexecPrepared(conn, name->c_str(), n, values.data(),
                                                         nullptr, nullptr, 0);
                unanswered = got == nullptr;
                return got;
            }
            // Sent, then read a row at a time as the server sends the rows.
            const int sent = planned ? PQsendQueryParams(conn, sql, n, types.data(), values.data(),
                                                         nullptr, nullptr, 0)
                                     : PQsendQueryPrepared(conn, name->c_str(), n, values.data(),
                                                           nullptr, nullptr, 0);
            if (!sent) return PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
            streaming_ = true;
            PQsetSingleRowMode(conn);
            PGresult* got = PQgetResult(conn);
            unanswered = got == nullptr;
            return got;
        });
        if (!r) {
            endStream();
            return r.status();
        }
        if (!*r) {
            endStream();
            // libpq asked and no result: its own failure (no memory for one).
            if (unanswered) return engine_.failureOf(nullptr);
            if (!unsent) return unsent;
        }
        return firstResult(*r, name);
    }
    if (++row_ < rows_) return StepResult::Row;
    reset();
    return StepResult::Done;
}

Result<StepResult> PgStatement::firstResult(PGresult* r, const std::string* name) {
    if (!r || !name) {
        if (r) PQclear(r);
        endStream();
        return Status::failure(failureMeaning(kDbClientFailure), kDbClientFailure);
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_SINGLE_TUPLE) {
        endStream();
        Status failed = engine_.failureOf(r);
        PQclear(r);
        return failed;
    }
    // A streamed run's first row leaves the rest to come; any other result
    // is the run's last.
    if (status != PGRES_SINGLE_TUPLE) endStream();
    const char* changed = PQcmdTuples(r);
    changes_ = changed && *changed ? std::atoll(changed) : 0;
    if (status == PGRES_COMMAND_OK) {
        PQclear(r);
        return StepResult::Done;
    }
    // The columns as this statement's result has them (one prepared with
    // a value's own type may give another type).
    if (describedBy_ != name || columns_.size() != static_cast<size_t>(PQnfields(r))) {
        describe(r);
        describedBy_ = name;
    }
    result_ = r;
    field_ = Field{};
    rows_ = PQntuples(r);
    row_ = 0;
    if (row_ < rows_) return StepResult::Row;
    reset();
    return StepResult::Done;
}

void PgStatement::streamNextRun() {
    if (!running()) streamNext_ = true;
}

Result<StepResult> PgStatement::nextStreamed() {
    if (result_) PQclear(result_);
    result_ = nullptr;
    field_ = Field{};
    PGresult* r = PQgetResult(link_->conn);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_TUPLES_OK;
    if (status == PGRES_SINGLE_TUPLE) {
        result_ = r;
        rows_ = 1;
        row_ = 0;
        return StepResult::Row;
    }
    endStream();
    Result<StepResult> answer = StepResult::Done;
    if (status != PGRES_TUPLES_OK) answer = engine_.failureOf(r);
    PQclear(r);
    reset();
    return answer;
}

void PgStatement::endStream() {
    if (!streaming_) return;
    streaming_ = false;
    if (!link_->conn) return;
    while (PGresult* rest = PQgetResult(link_->conn)) PQclear(rest);
}

void PgStatement::reset() {
    if (result_) PQclear(result_);
    result_ = nullptr;
    // A streamed run left before its end: its remaining rows are read and
    // dropped, so that the connection takes the next statement.
    endStream();
    streamNext_ = false;
    field_ = Field{};
    row_ = -1;
    rows_ = 0;
}

const char* PgStatement::value(int col) const {
    if (!result_ || row_ < 0) return nullptr;
    // A value is asked for its kind and then read: the two ask libpq once.
    if (field_.row != row_ || field_.col != col || field_.result != result_) {
        field_.result = result_;
        field_.row = row_;
        field_.col = col;
        // Values come as text, each ending in a NUL (a text of the server
        // holds none): its length is where that is. A null reads as an
        // empty text, so only an empty one asks whether it is null.
        const char* text = PQgetvalue(result_, row_, col);
        field_.null = !text || (*text == '\0' && PQgetisnull(result_, row_, col));
        field_.value = field_.null ? nullptr : text;
        field_.size = field_.null ? 0 : std::strlen(text);
    }
    return field_.value;
}

std::string PgStatement::columnName(int col) const {
    return columns_[static_cast<size_t>(col)].name;
}

std::string PgStatement::columnDeclaredType(int col) const {
    const Column& c = columns_[static_cast<size_t>(col)];
    if (c.table == 0) return "";  // an expression
    const int mod = c.mod - 4;    // the length or precision, past its header
    switch (c.type) {
        case kVarchar:
            return mod >= 0 ? "varchar(" + std::to_string(mod) + ")" : "varchar";
        case kBpchar:
            return mod >= 0 ? "char(" + std::to_string(mod) + ")" : "char";
        case kNumeric:
            if (mod < 0) return "numeric";
            return "numeric(" + std::to_string((mod >> 16) & 0xffff) + "," +
                   std::to_string(mod & 0xffff) + ")";
        case kTimestamp:
        case kTimestampTz:
            return "timestamp";
        case kDate:
            return "date";
        case kTime:
            return "time";
        case kInt2:
            return "smallint";
        case kInt4:
            return "integer";
        case kInt8:
            return "bigint";
        case kFloat4:
            return "real";
        case kFloat8:
            return "double precision";
        case kBool:
            return "boolean";
        case kText:
        case kName:
        case kChar:
            return "text";
        case kBytea:
            return "bytea";
        default:
            return "";
    }
}

ColumnKind PgStatement::columnKind(int col) const {
    if (!value(col)) return ColumnKind::Null;
    const ColumnKind kind = columns_[static_cast<size_t>(col)].kind;
    int64_t whole = 0;
    if (kind == ColumnKind::Decimal && wholeNumber(columnText(col), whole))
        return ColumnKind::Integer;
    return kind;
}

Value PgStatement::column(int col) const {
    const char* v = value(col);
    if (!v) return Value();
    switch (columns_[static_cast<size_t>(col)].kind) {
        case ColumnKind::Integer:
            return Value(columnInt(col));
        case ColumnKind::Real:
            return Value(Decimal::fromDouble(columnDouble(col)));
        case ColumnKind::Decimal: {
            // A whole number as an integer and a fraction without the
            // places it was stored with past its last digit, as SQLite
            // gives them ("2", "1.5" from a numeric(16,4)).
            int64_t whole = 0;
            if (wholeNumber(columnText(col), whole)) return Value(whole);
            if (auto d = Decimal::parse(v)) return Value(d->normalized());
            return Value(std::string(v));
        }
        default:
            return Value(std::string(columnText(col)));
    }
}

std::optional<Decimal> PgStatement::columnNumber(int col, int scale) const {
    const char* v = value(col);
    if (!v) return std::nullopt;
    switch (columns_[static_cast<size_t>(col)].kind) {
        case ColumnKind::Integer:
            return Decimal(columnInt(col));
        case ColumnKind::Real:
            return Decimal::fromDouble(columnDouble(col)).rounded(scale);
        default:
            if (auto d = Decimal::parse(columnText(col))) return d->rounded(scale);
            return std::nullopt;
    }
}

bool PgStatement::columnIsNull(int col) const {
    return value(col) == nullptr;
}

int64_t PgStatement::columnInt(int col) const {
    const char* v = value(col);
    if (!v) return 0;
    return parseInteger(std::string_view(v, field_.size));
}

double PgStatement::columnDouble(int col) const {
    const char* v = value(col);
    if (!v) return 0;
    if (columns_[static_cast<size_t>(col)].type == kBool) return *v == 't' ? 1 : 0;
    return std::strtod(v, nullptr);
}

std::string_view PgStatement::columnText(int col) const {
    const char* v = value(col);
    if (!v) return {};
    std::string_view text(v, field_.size);
    // char(n) comes padded with blanks the value did not have: they go, as
    // a text column gives the value as it was stored.
    if (columns_[static_cast<size_t>(col)].type == kBpchar)
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace host::db
