#pragma once

#include "store/sqlite.h"

#include <functional>

// Tables the program keeps beside the catalogue's own, added to a catalogue
// that lacks them when it is opened.
namespace AddedTables {

// Unless the catalogue is read-only or isCurrent answers true, runs add in
// one transaction. New tables change the schema's number, by which the
// search index tells a schema another program changed under it; these
// leave what it covers as it was, so a current index stays current.
void prepare(sqlite::Database &db, const std::function<bool()> &isCurrent, const std::function<void()> &add);

} // namespace AddedTables
