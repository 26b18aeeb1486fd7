// A terminal's settings record is checked whole before it is written: one that does not fit is
// not written at all, and the message names the cause.
#include "catalogue_fixture.h"

namespace tx::cattest {
namespace {

TEST_F(StoreFolders, TerminalRecordThatDoesNotFitIsNotWrittenAndNamesTheField) {
  // a program folder whose path is longer than CONFIG's folder fields
  const std::string longFolder = root + "/" + std::string(90, 'p') + "/";
  fs::create_directories(longFolder);
  storeContext().ARQDEF = longFolder;
  ASSERT_TRUE(ABERTURA(42));
  Status why;
  EXPECT_FALSE(ensureTerminalRecord(42, "07", &why));
  EXPECT_EQ(why.code, Status::Invalid);
  EXPECT_NE(why.message.find("ROTADOANO"), std::string::npos) << why.message;
  ASSERT_FALSE(rec.notices.empty());
  EXPECT_NE(rec.notices.back().lines.back().find("ROTADOANO"), std::string::npos);
  workAreas().close(42);

  nlohmann::json t = readWithDbfread(longFolder + "CONFIG.DBF");
  ASSERT_TRUE(t.is_object());
  EXPECT_TRUE(t["records"].empty()) << t["records"].dump();

  // a folder that fits gets its record whole
  storeContext().ARQDEF = prog;
  ASSERT_TRUE(ABERTURA(42));
  EXPECT_TRUE(ensureTerminalRecord(42, "07", &why)) << why.message;
  EXPECT_TRUE(why);
}

TEST_F(StoreFolders, RecordWithAValueThatDoesNotFitChangesNothing) {
  ASSERT_TRUE(ABERTURA(42));
  ASSERT_TRUE(ensureTerminalRecord(42, "07"));
  Table* t = selectArea(42);
  ASSERT_TRUE(t->tryLockRecord());
  Record r = configDefaults("07");
  r.set("NOMEAG", std::string("NOVO NOME"));
  r.set("ROTADOANO", std::string(200, 'x'));
  Status s = t->putRecord(r);
  EXPECT_EQ(s.code, Status::Invalid);
  EXPECT_NE(s.message.find("ROTADOANO"), std::string::npos) << s.message;
  EXPECT_EQ(t->str("NOMEAG"), "");  // nothing of the record went in
  ASSERT_TRUE(t->unlock());
}

}  // namespace
}  // namespace tx::cattest
