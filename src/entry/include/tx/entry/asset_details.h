// The details of an asset by its kind (the address of a property, the register of a vehicle,
// the account of a deposit, the institution of an investment...), the asset's completeness mark
// JA_FEZ, the reference numbers that tie an asset to its rows in IMP20, and the heirs' shares of
// an asset of an estate. Pure: the details window shows the fields and messages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/entry/document_numbers.h"
#include "tx/entry/section_rules.h"
#include "tx/store/record.h"
#include "tx/store/return_data.h"

namespace tx::entry {

// The kind of details an asset code asks for. Property for the codes 0101 ... 0199; the others
// take the kind (TIPO) the asset-code list CODBENS gives them.
enum class DetailKind {
  Unknown = -1,  // the code is not in the list: no window
  None = 0,
  Property = 1,
  Vehicle = 2,
  Aircraft = 3,
  Boat = 4,
  BankAccount = 5,
  Investment = 6,
  Right = 7,
};

// Group + code of an asset as a number ("01" "14" -> 114); 0 when either is blank.
int assetCode(const Record& asset);
// The kind of details of `code`; `kinds` maps CODBENS's codes (GRUBEM as a number) to TIPO.
DetailKind detailKind(int code, const std::map<int, int>& kinds);
// CODBENS rows (GRUBEM, TIPO) as the map detailKind reads.
std::map<int, int> detailKinds(const std::vector<Record>& codbens);

// One field of a details window: the asset's field, its label and its picture.
struct DetailField {
  std::string_view field, label, picture;
};
// The fields of the window of `kind` for the asset `code`, in Brazil or abroad, in the order
// they are typed (the notary's lines only when `registered`; the dependant's CPF only when
// `dependantCpf`: the return has dependants and is not final). Empty when no window opens.
std::vector<DetailField> detailFields(DetailKind kind, int code, bool abroad, bool registered, bool dependantCpf);

// Opening the window needs a valid group: "Código do grupo vazio!" / "Código do grupo errado!".
// Empty when it may open.
std::vector<std::string> groupRefusal(std::string_view group);
// VE_REGIS: whether a property is registered with a notary, "S" or "N".
CellCheck VE_REGIS(std::string_view answer);
// VERUNI: the area unit, "S" square metres or "N" hectares (blank accepted when the window is
// first shown).
CellCheck VERUNI(std::string_view unit, bool firstShow);
// Kind 7 (a right against a person or company): a CPF (11 digits) or CNPJ (14) or nothing.
DocCheck rightDocument(std::string_view typed);
// The account number as stored: right-aligned in its 13 characters.
std::string accountNumber(std::string_view typed);

// CONFIR_IMO: "S" when the property's details are complete, else "P".
std::string CONFIR_IMO(const Record& asset);

// JA_FEZ on leaving the details window of `kind`, with the message shown when incomplete.
struct Completion {
  std::string JA_FEZ;
  std::vector<std::string> message;
};
Completion windowCompletion(const Record& asset, DetailKind kind);

// PROC_DEP: when the return has dependants, an asset without a dependant's CPF whose description
// names one ("FILHO", "FILHA", "DEPENDENTE"; with the spouse as a dependant also "ESPOSA",
// "MARIDO", "CONJUGE") gives that word; empty otherwise (and always for codes 0501 and 0502).
std::string PROC_DEP(const Record& asset, bool hasDependants, bool spouseIsDependant);

// The completeness the pendency check gives an asset by its code; `dependantWord` is what
// PROC_DEP found. `missingRegister` gets the check's text when a vehicle, aircraft or boat has
// no register. An asset of a code the rules do not name keeps its mark.
std::string checkedCompleteness(const Record& asset, const std::string& dependantWord,
                                std::string* missingRegister = nullptr);

// Every asset without a reference number I7_6 gets, in record order, the next number after the
// highest one in use (1 when none). Whether any changed.
bool assignReferenceNumbers(std::vector<Record>& assets);

// ---- the institutions list (AuxBanco) -----------------------------------------------------------
// One bank or company of the office's institutions list.
struct Institution {
  std::string NOME, CNPJ;
  bool operator==(const Institution&) const = default;
};
// AuxBanco rows (NOME, CNPJ) ordered by name, blanks trimmed.
std::vector<Institution> institutions(const std::vector<Record>& auxBanco);
// Whether Alt+B offers the institutions list in the window of `kind` (every kind with details
// but the bank account).
bool offersInstitutions(DetailKind kind);
// A choice from the list: the name goes to REG_AVI and, for an asset in Brazil, the CNPJ to
// CPF_CNPJ.
void takeInstitution(Record& asset, const Institution& chosen);
// After the window of kinds 2 ... 7: the asset's CPF/CNPJ and name as a new row of the list,
// when both are filled and the document is not in the list yet.
std::optional<Institution> newInstitution(const Record& asset, DetailKind kind, const std::vector<Institution>& list);

// ---- heirs' shares of an estate ----------------------------------------------------------------
// The answer to "Será alterado nesse bem o percentual padrão de participação herdeiros?" for
// asset `index` of IMP04 (ANEXHER): "N" accepted (the default shares stand); "S" creates one
// share row per heir (IMP20, REFEREN = the asset's I7_6, with the heir's default share and copies
// of the asset) or refreshes the copies of the rows the asset has, and the shares grid opens.
struct HeirsAnswer {
  bool ok = true;                    // the answer is accepted
  bool openGrid = false;             // the shares grid opens on the asset's rows
  std::vector<std::string> message;  // notices on the way
};
HeirsAnswer ANEXHER(ReturnData& data, size_t index, std::string_view answer, Date partition);
// FLAG2 on leaving: the asset is still to be inventoried only in a final return with assets to
// inventory and "S" to "Bem ainda a ser inventariado?".
bool flagToInventory(bool finalReturn, bool assetsToInventory, std::string_view answer);

// Findings over the estate: shares of an asset that do not add to 100 %, share rows whose copy of
// the asset's value differs from the asset, heirs' default shares that do not add to 100 %.
struct ShareFinding {
  size_t asset = 0;  // position in IMP04
  Decimal total;     // the asset's shares
  bool sharesOff = false;
  bool valueOff = false;
};
std::vector<ShareFinding> shareFindings(const ReturnData& data);
// The sum of the heirs' default shares (persons of code 100), and whether there is any heir.
Decimal defaultSharesTotal(const ReturnData& data, bool* anyHeir = nullptr);

}  // namespace tx::entry
