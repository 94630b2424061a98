#pragma once

#include <QString>
#include <QStringList>

// The close's statements, composed once from the SQL files under src/close/sql (compiled
// in, ":/close/sql/NAME.sql") with balance::sql::compose, by the file's name:
//   schema_tables, schema_rights   whether the schema is there and usable
//   current, versions, last_before the headers of closes
//   insert_close, insert_rows, insert_causes
//   rows, causes                   a close's rows and their cause parts
//   notes, current_notes, latest_notes_before, insert_note
//   sign_offs, insert_sign_off
namespace finctb::close {

const QStringList& closeStatementNames();
// The statement called `name`, as lines; throws std::logic_error for a name not registered.
const QStringList& closeStatement(const QString& name);

} // namespace finctb::close
