// The one replacement of a table file by a complete new one: see table_replace.h.
#include "dbf_table.h"
#include "table_replace.h"

namespace tx {

Status replaceTableFile(os::File& fresh, const std::string& tmp, const std::string& path, const ReplaceLocks& locks,
                        const std::function<Status(bool on)>& markOld, void (*hook)(const char*)) {
  const std::string shown = upperAscii(os::baseOf(path));
  auto fail = [&](const std::string& why) {
    fresh.close();
    os::removeFile(tmp);
    return Status::fail(Status::IoError, "Não foi possível substituir " + shown + ": " + why);
  };
  if (auto e = fresh.sync()) return fail(e.text());
  if (fresh.tryLock(kOpenByte, 1, locks.exclusive ? os::LockKind::Write : os::LockKind::Read) ||
      (locks.tableLock && fresh.tryLock(kTableByte, 1, os::LockKind::Write)) ||
      (locks.updateByte && fresh.tryLock(kUpdateByte, 1, os::LockKind::Write)))
    return fail("não foi possível travar o arquivo novo");
  auto mark = [&](bool on) -> Status {
    if (markOld) return markOld(on);
    os::File old;
    unsigned char b[dbf::kHeaderFixed];
    os::Err e = os::File::open(path, &old);
    if (!e) e = old.readAt(0, b, sizeof b);
    if (e) return Status::fail(Status::IoError, e.text());
    dbf::Header h = dbf::Header::parse(b);
    if (on) h.flags |= dbf::kFlagReplaced;
    else h.flags &= uint8_t(~dbf::kFlagReplaced);
    h.counter += 2;
    h.write(b);
    if ((e = old.writeAt(0, b, sizeof b))) return Status::fail(Status::IoError, e.text());
    return Status::ok();
  };
  if (Status m = mark(true); m.code != Status::Ok) return fail(m.message);
  if (hook) hook("marked");
  if (auto e = os::renameFile(tmp, path)) {
    // the old file stays the table: a mark left on it only makes other terminals open it again
    (void)mark(false);
    return fail(e.text());
  }
  if (hook) hook("renamed");
  if (auto e = os::syncDir(os::dirOf(path)))
    return Status::fail(Status::IoError, "Não foi possível substituir " + shown + ": " + e.text());
  return Status::ok();
}

}  // namespace tx
