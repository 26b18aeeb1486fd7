// The rules of the identification and return-data pages (identification, spouse, final return of
// an estate, departure, status): the field checks with their messages and the values a typed
// answer sets in the return's register (IMP09) and totals (IMP01) records. Pure: the screen shows
// the messages (an error box) and keeps the cursor in a field whose check refuses.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/record.h"

namespace tx::entry {

// Accepted or not, and the lines to show (a refusal or, when accepted, a notice).
struct FieldCheck {
  bool ok = true;
  std::vector<std::string> message;
};

// ---- answers -----------------------------------------------------------------------------
// SNAO: "S" or "N" only ("Digite S de sim ou N de Não").
FieldCheck SNAO(std::string_view v);
// MENSSIMNAO: "S" or "N" only ("Informe com 'S'(Sim) ou 'N'(Não) " + words).
FieldCheck MENSSIMNAO(std::string_view v, std::string_view words);

// ---- identification ----------------------------------------------------------------------
// CHECKEMAIL: empty, or name@domain.rest with name and domain longer than 2 characters, the
// rest longer than 1, none holding " *&%$#@!^~+=?|\/<>,;" ("Email invalido").
FieldCheck CHECKEMAIL(std::string_view email);
// TIPOREL (property regime of the couple): 0 ... 5, else the list of regimes.
FieldCheck tipoRelCheck(int n);
// TIPOCONTA: 1 ... 4, else the list of kinds.
FieldCheck tipoContaCheck(int n);
// BANCO left empty: accepted only for kind 0 or 4 (PIX) ("Informe o número do banco").
FieldCheck emptyBankCheck(int kind, std::string_view bank);
// AGENCIA: required unless the kind is 0 or 4 ("Informe a Agência!").
FieldCheck agencyCheck(int kind, std::string_view agency);
// UF of an address in Brazil: a state or "EX".
FieldCheck ufCheck(std::string_view uf);
// The refusal of a bank outside the list allowed (debit: the banks for automatic debit).
std::vector<std::string> bankNotAllowed(bool debit);
// Whether the bank must be one allowed for automatic debit (tax to pay and DEBITAUT "S").
bool bankForDebit(bool taxToPay, std::string_view DEBITAUT);

// PICBANCO: the account's picture by bank. Bank "104": an account starting with an operation
// code "001" or "013" uses "@r !!!--!!!!!!!!-!" (a 14-character account becomes its first 3
// and characters 6 ... 14); one starting with "000", "128" or three blanks "@r !!!!!!!!!!!!-!".
// Any other bank "@r !!!!!!!!!!!!!-!!".
struct AccountPicture {
  std::string picture;
  std::string account;  // the account, shortened where the picture asks
};
AccountPicture PICBANCO(std::string_view bank, std::string_view account);
// The explanation shown before the account of bank "104".
const std::vector<std::string>& caixaAccountHelp();

// The age at 31/12 of the base year: whole years and months (0 when not born by then).
struct Age {
  int years = 0, months = 0;
};
Age ageAt(Date birth, Date when);

// Whether the automatic-debit answer can be typed: quotas above 0 and the single-quota rule
// (tax::VEJA_UMA_QUOTA) allows a debit today.
bool debitEnterable(int quotas, Date today, Date delivered);

// RETIFICA answered: "S" with this year's receipt moves it to the receipt to rectify (clearing
// it and the delivery date), unless a receipt to rectify exists and the operator does not want
// a new rectifying return (`askNew` gets "Uma nova retificadora?"). "S" without any receipt only
// warns (accepted). `imp09` holds RECIBOATU, NRORECIBO, DENTREGA.
FieldCheck RETIFICA(Record& imp09, std::string_view answer, std::string_view CANOATUAL,
                    const std::function<bool(const std::string&)>& askNew);

// EBRASIL / EXTERIOR: the answer and the opposite set in the other field.
FieldCheck setAddressAbroad(Record& imp09, std::string_view field, std::string_view answer);

// ---- spouse (page 56) --------------------------------------------------------------------
// The spouse's total I9_2 = I13_1C + I13_2C + I13_3C + I13_5C - I13_4C, also in I9_3 and in
// IMP01's I13_43.
void spouseTotal(Record& imp09, Record& imp01);
// The spouse's amounts cleared (typing by hand off, or nothing to fetch).
void clearSpouseAmounts(Record& imp09, Record& imp01);

// The fetch answer (I9_4): "S" or "N", else the reminder of when to fetch.
FieldCheck spouseFetchAnswer(std::string_view v);
// The hand-typing answer (I9_5): "S" or "N"; "S" warns when amounts belong here, "N" clears them.
FieldCheck spouseManualAnswer(Record& imp09, Record& imp01, std::string_view v);
// Whether the spouse's amounts are fetched: a spouse CPF and I9_4 "S".
bool fetchesSpouse(const Record& imp09);
// Whether the spouse's register record is marked to fetch this return's values too.
bool spouseAlsoFetches(const Record& spouse);
// The question asked then ("S": the mark is taken off the spouse's return).
const std::vector<std::string>& spouseAlsoFetchesQuestion();
// The spouse's return looked for in every folder and not found.
const std::vector<std::string>& spouseNotFound();
// The spouse's amounts taken from the spouse's register record: base of calculation (I13_20),
// exempt (I13_44), exclusively taxed (I13_45), tax paid (I13_35), suspended (EXGSUSP), and the
// total. A spouse whose model is not chosen yet (USAPADRAO empty) gives zero amounts and the
// message saying so (accepted).
FieldCheck takeSpouseValues(Record& imp09, Record& imp01, const Record& spouse);
// The spouse's own return no longer fetches: its mark and amounts cleared.
void stopSpouseFetching(Record& spouse);

// ---- final return of an estate (page 57) -------------------------------------------------
// DECFINAL "S": the spouse's values and the fetch and manual flags cleared.
void finalReturnSet(Record& imp09, Record& imp01);
// The judicial answer: occupation, e-mail, voter registration and departure fields cleared,
// the complete model, one quota.
void judicialAnswered(Record& imp09, Record& imp01);
// VAL_DATDEC of a judicial decision: not before the partition, in the base year.
FieldCheck decisionDateCheck(Date partition, Date decision, int baseYear, bool overPartition);
// VAL_DATDEC of a deed: in the base year.
FieldCheck deedDateCheck(Date deed, int baseYear, bool overPartition);
// Leaving the page of a final return with over-partition in the same year and assets to
// inventory: the dates its tax needs (refused with the message of the first one missing).
FieldCheck leaveEstatePage(const Record& imp01);
// Whether leaving asks "Deseja cancelar como declaração final?" (not final, executor CPF
// "00000000000").
bool asksCancelFinal(const Record& imp01);
// The assets-to-inventory answer (INDSFIM): the reminder about the heirs' names in the asset.
FieldCheck inventoryAnswer(std::string_view v);
// The half-owner answer (MEEIRO) "S" needs the spouse's CPF on the identification page.
FieldCheck halfOwnerCheck(std::string_view v, std::string_view CPFCONJU);
// Which blocks of the estate page are filled: the partition (final return, unless the
// over-partition is in another year) and the over-partition.
struct EstateBlocks {
  bool partition = false, overPartition = false;
};
EstateBlocks estateBlocks(const Record& imp01);
// Every estate and departure field cleared.
void clearEstate(Record& imp01);

// ---- departure (page 58) -----------------------------------------------------------------
// DECSAIDA answered: "S" makes the return not final, complete, one quota; "N" clears the
// departure and partition dates.
void departureSet(Record& imp09, Record& imp01, std::string_view answer);
// The departure date (and the date since which the taxpayer is non-resident) in the base year.
FieldCheck departureDateCheck(Date d, int baseYear);
// The non-resident date: in the base year, not after the departure.
FieldCheck residentDateCheck(Date resident, Date departure, int baseYear);
// Leaving the page: a departure return needs its date.
FieldCheck leaveDeparturePage(const Record& imp01);

}  // namespace tx::entry
