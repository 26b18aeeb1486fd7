// Field entry: typing through pictures, VALID keeping the cursor, WHEN, editing keys, clipboard.
#include "fixture.h"
#include "tx/screen/get.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;
using testing::fieldAt;

// Dereferences the parse result unchecked; it is used here only with well-formed literals.
Decimal D(const char* s) { return *Decimal::parse(s); }

TEST_F(ScreenTest, TypingIntoTextAndDocumentFields) {
  Value name = std::string(), cpf = std::string();
  std::vector<Get> gets(2);
  // "@!" upper-cases what is typed, and 12 is the text width.
  gets[0] = fieldAt(5, 10, &name, "@!", 12);
  // The stored value keeps only the digits; the dots and dash of the picture exist only on screen.
  gets[1] = fieldAt(6, 10, &cpf, "@R 999.999.999-99");
  drv.type("maria").keys({key::Enter}).type("12345678909").keys({key::Enter});
  EXPECT_EQ(READ(gets), ReadExit::Saved);
  EXPECT_EQ(std::get<std::string>(name), "MARIA");
  EXPECT_EQ(std::get<std::string>(cpf), "12345678909");
  EXPECT_EQ(row(6).substr(10, 14), "123.456.789-09");
  // While typing, the literals stand still and the cursor skips them.
  EXPECT_EQ(drv.shots.at(10).rowText(6).substr(10, 5), "123.4");
  EXPECT_EQ(drv.shotCursors.at(10).col, 15);
}

TEST_F(ScreenTest, NumberEntryWithDecimalComma) {
  Value v = Decimal();
  std::vector<Get> gets(1);
  // "@E" swaps the separators: the comma marks decimals and dots group thousands, giving a
  // 10-character display.
  gets[0] = fieldAt(3, 0, &v, "@E 999,999.99");
  drv.type("1234,5").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(v), D("1234.5"));
  // 1234.5 is right-aligned with two decimals as "  1.234,50".
  EXPECT_EQ(row(3).substr(0, 10), "  1.234,50");
  // Typing a whole number without the comma; a zero shows blank with Z.
  gets[0].picture = "@EZ 999,999.99";
  drv.type("77").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(v), Decimal(77));
  // Ctrl+Y empties the field, which is stored as zero and so shows blank under Z.
  drv.keys({key::CtrlY, key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(v), Decimal());
  EXPECT_EQ(row(3).substr(0, 10), std::string(10, ' '));
  // A leading minus is accepted and gives a negative value.
  drv.type("-5").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(v), Decimal(-5));
}

TEST_F(ScreenTest, ValidFailureKeepsTheCursorInTheField) {
  Value a = std::string(), b = std::string();
  std::vector<Get> gets(2);
  int checks = 0;
  gets[0] = fieldAt(8, 20, &a, "", 5);
  // The check runs each time the field is left: once empty and once with "x", hence checks == 2.
  // Returning false keeps the cursor in the field.
  gets[0].valid = [&](Value& v) {
    ++checks;
    if (!std::get<std::string>(v).empty()) return true;
    AVISOSN("Campo obrigatório", 8);
    return false;
  };
  gets[1] = fieldAt(9, 20, &b, "", 5);
  // The first Enter tries to leave the empty field; the second dismisses the box raised by
  // AVISOSN.
  drv.keys({key::Enter, key::Enter});  // leave empty; dismiss the error box
  drv.type("x").keys({key::Enter, key::Enter});
  EXPECT_EQ(READ(gets), ReadExit::Saved);
  EXPECT_EQ(checks, 2);
  // Wait 0: in field 1. Wait 1: the error box. Wait 2: back in field 1 at its start.
  EXPECT_TRUE(shows(drv.shots.at(1), "Campo obrigatório"));
  EXPECT_TRUE(shows(drv.shots.at(1), " ERRO "));
  EXPECT_EQ(drv.shotCursors.at(2).row, 8);
  EXPECT_EQ(drv.shotCursors.at(2).col, 20);
  EXPECT_TRUE(drv.shotCursors.at(2).visible);
  // Waits: 2 types "x", 3 presses Enter, 4 is in the second field.
  EXPECT_EQ(drv.shotCursors.at(4).row, 9);  // after "x" and Enter: the second field
  EXPECT_EQ(std::get<std::string>(a), "x");
}

TEST_F(ScreenTest, WhenSkipsAndUpGoesBack) {
  Value a = std::string(), b = std::string(), c = std::string();
  std::vector<Get> gets(3);
  gets[0] = fieldAt(1, 0, &a, "", 3);
  gets[1] = fieldAt(2, 0, &b, "", 3);
  // A field whose WHEN returns false is skipped in both directions.
  gets[1].when = [] { return false; };
  gets[2] = fieldAt(3, 0, &c, "", 3);
  // "1" then Enter lands in field 3 at wait 2, and "3" then Up lands back in field 1 at wait 4.
  // There "9" overwrites the "1" from the start, and PgDn saves.
  drv.type("1").keys({key::Enter}).type("3").keys({key::Up}).type("9").keys({key::PgDn});
  EXPECT_EQ(READ(gets), ReadExit::Saved);
  EXPECT_EQ(drv.shotCursors.at(2).row, 3);  // field 2 skipped
  EXPECT_EQ(drv.shotCursors.at(4).row, 1);  // Up skips it again
  EXPECT_EQ(std::get<std::string>(a), "9");
  EXPECT_EQ(std::get<std::string>(b), "");
  EXPECT_EQ(std::get<std::string>(c), "3");
}

TEST_F(ScreenTest, EscAbandonsTheFieldBeingEdited) {
  Value a = std::string("old"), b = std::string("keep");
  std::vector<Get> gets(2);
  gets[0] = fieldAt(1, 0, &a, "", 5);
  gets[1] = fieldAt(2, 0, &b, "", 5);
  // "new" was committed by leaving the field with Enter; "zzz" is still being edited when Esc
  // arrives, so it is dropped and b keeps "keep".
  drv.type("new").keys({key::Enter}).type("zzz").keys({key::Esc});
  EXPECT_EQ(READ(gets), ReadExit::Escaped);
  EXPECT_EQ(std::get<std::string>(a), "new");
  EXPECT_EQ(std::get<std::string>(b), "keep");
}

TEST_F(ScreenTest, InvalidDateKeepsTheCursor) {
  Value d = Date();
  std::vector<Get> gets(1);
  gets[0] = fieldAt(4, 4, &d, "");
  // The digits are read as day, month, year. The 31st of February is refused: waits 0 to 7 take
  // the digits, wait 8 takes Enter, and wait 9 shows the error box.
  drv.type("31022022").keys({key::Enter, key::Enter});  // error box dismissed
  // Home goes back to the day, and "28" overwrites it, giving the 28th of February.
  drv.keys({key::Home}).type("28").keys({key::Enter});
  READ(gets);
  EXPECT_TRUE(shows(drv.shots.at(9), "Data inválida"));
  EXPECT_EQ(drv.shotCursors.at(10).row, 4);
  EXPECT_EQ(std::get<Date>(d), *Date::ymd(2022, 2, 28));
}

TEST_F(ScreenTest, EditingKeysInsideALine) {
  Value v = std::string("abc def ghi");
  std::vector<Get> gets(1);
  gets[0] = fieldAt(0, 0, &v, "", 11);
  // Ctrl+Right jumps to "def", Ctrl+Y clears from there; End goes after "abc".
  drv.keys({key::Ctrl | key::Right, key::CtrlY, key::End}).type("!").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<std::string>(v), "abc!");
  // Backspace and Del shift the rest; Ins switches to inserting.
  v = std::string("abcd");
  // Two Rights put the cursor on 'c'. Backspace removes 'b' and Del removes 'c', leaving "ad".
  // With Ins on, "XY" is inserted before 'd'.
  drv.keys({key::Right, key::Right, key::Backspace, key::Del, key::Ins}).type("XY").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<std::string>(v), "aXYd");
  // Ctrl+T deletes the word at the cursor.
  v = std::string("um dois tres");
  // The width is widened to the 12 characters of "um dois tres".
  gets[0].width = 12;
  // Ctrl+T removes "dois" and the space after it.
  drv.keys({key::Ctrl | key::Right, key::CtrlT, key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<std::string>(v), "um tres");
}

TEST_F(ScreenTest, ClearOnFirstKeyAndScrollingField) {
  Value v = std::string("antigo");
  std::vector<Get> gets(1);
  // "@K" empties the field on the first key typed, so "n" replaces "antigo" entirely instead of
  // overwriting one letter.
  gets[0] = fieldAt(0, 0, &v, "@K", 8);
  drv.type("n").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<std::string>(v), "n");
  Value w = std::string();
  // "@S5" shows a 5-column window onto a 12-character field.
  gets[0] = fieldAt(2, 0, &w, "@S5", 12);
  drv.type("abcdefghij").keys({key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<std::string>(w), "abcdefghij");
  // Shots are counted across READs: waits 2 to 11 take the ten letters, and wait 12 comes before
  // Enter. The window then ends at the cursor, which sits after 'j' in column 4; column 5 lies
  // outside the window and is blank.
  EXPECT_EQ(drv.shots.at(12).rowText(2).substr(0, 6), "ghij  ");  // scrolled to the cursor
  EXPECT_EQ(drv.shotCursors.at(12).col, 4);
  EXPECT_EQ(row(2).substr(0, 6), "abcde ");                         // shown from the start after
}

TEST_F(ScreenTest, PastingIntoFields) {
  Value n = Decimal(3), t = std::string();
  std::vector<Get> gets(2);
  gets[0] = fieldAt(0, 0, &n, "@E 999,999.99");
  gets[1] = fieldAt(1, 0, &t, "", 3);
  display().setClipboard("12,5");
  // Each paste passes through the field's own conversion: "12,5" gives 12 in the number field, and
  // the 3-wide text field keeps "12,".
  drv.keys({key::CtrlV, key::Enter, key::CtrlV, key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(n), Decimal(12));
  EXPECT_EQ(std::get<std::string>(t), "12,");
  // The terminal's own paste goes through the same conversion.
  drv.keys({Event::paste("7,25"), key::Enter, Event::paste("xy"), key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(n), Decimal(7));
  EXPECT_EQ(std::get<std::string>(t), "xy");
  // An empty clipboard leaves the field alone.
  display().setClipboard("");
  // Two Enters leave both fields, so the READ ends even though nothing was pasted.
  drv.keys({key::CtrlV, key::Enter, key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<Decimal>(n), Decimal(7));
}

TEST_F(ScreenTest, CopyingAFieldReachesBothClipboards) {
  Value t = std::string();
  std::vector<Get> gets(1);
  gets[0] = fieldAt(0, 0, &t, "@R 999.999.999-99");
  // Ctrl+C copies the stored digits without the picture's literals, to the display and to the
  // driver's system clipboard.
  drv.type("111").keys({key::CtrlC, key::Enter});
  READ(gets);
  EXPECT_EQ(display().clipboard(), "111");
  EXPECT_EQ(drv.systemClipboard, "111");
  std::string given = "dado";
  LSETCLIPBOARD(&given);
  EXPECT_EQ(display().clipboard(), "dado");
  // With no READ running there is no field to receive the paste, so t keeps its value.
  LGETCLIPBOARD();  // outside input fields: nothing happens
  EXPECT_EQ(std::get<std::string>(t), "111");
}

TEST_F(ScreenTest, HotKeyPastesIntoTheActiveField) {
  Value t = std::string();
  std::vector<Get> gets(1);
  gets[0] = fieldAt(0, 0, &t, "", 6);
  // The key is bound as Alt+V but fires on Alt+v below. The action runs while the field is active,
  // so the paste lands in it.
  mainWindow().setKey(key::altLetter(U'V'), [] { LGETCLIPBOARD(); });
  display().setClipboard("colado");
  drv.keys({key::altLetter(U'v'), key::Enter});
  READ(gets);
  EXPECT_EQ(std::get<std::string>(t), "colado");
}

TEST_F(ScreenTest, ExitKeysEndTheRead) {
  Value t = std::string();
  std::vector<Get> gets(1);
  gets[0] = fieldAt(0, 0, &t, "", 6);
  drv.type("ab").keys({key::F(3)});
  // F3 is passed as an exit key: the READ ends with ReadExit::Key, ULTTECLA records the key, and
  // the field keeps what was typed.
  EXPECT_EQ(READ(gets, {key::F(3)}), ReadExit::Key);
  EXPECT_EQ(vars().ULTTECLA, key::F(3));
  EXPECT_EQ(std::get<std::string>(t), "ab");
}

TEST_F(ScreenTest, DialogWithActiveFieldsCannotClose) {
  LDialog* d = LDLGSHOW(5, 5, 10, 40, "Dados");
  ASSERT_NE(d, nullptr);
  bool closed = true;
  // closed starts true, so the test sees the actual result of LDLGCLOSE.
  d->setKey(key::F(2), [&] { closed = LDLGCLOSE(); });
  Value t = std::string();
  std::vector<Get> gets(1);
  gets[0] = fieldAt(6, 6, &t, "", 6);
  // LDLGCLOSE is refused while the READ has an active field, and the diagnostic is shown at wait
  // 1. The next Enter dismisses it, and the last Enter ends the READ.
  drv.keys({key::F(2), key::Enter, key::Enter});  // F2 tries to close; the diagnostic is dismissed
  READ(gets);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(shows(drv.shots.at(1), " LWVW "));
  EXPECT_TRUE(d->isOpen());
  EXPECT_EQ(activeDialog(), d);
  // Once the READ is over the dialog closes, and the main window becomes the active dialog again.
  EXPECT_TRUE(d->close());
  EXPECT_EQ(activeDialog(), &mainWindow());
}

}  // namespace
}  // namespace tx::screen
