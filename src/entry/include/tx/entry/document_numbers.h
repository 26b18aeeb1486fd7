// Check digits and separators of Brazilian document numbers (CPF, CNPJ, CAEPF, NIT/PIS, NIRF,
// RENAVAM, receipts of returns). Pure functions: the caller shows the message (an error box)
// and keeps the cursor in the field when a check refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tx::entry {

// The outcome of a check: accepted or not, the lines of the message to show (none when the
// refusal is silent), and the value the field takes (the text itself unless the check rewrites
// it: zero padding, separators, computed check digits).
struct DocCheck {
  bool ok = true;
  std::vector<std::string> message;
  std::string value;
  bool clearName = false;  // VAL_CPF mode 1: the taxpayer's name is cleared with the CPF
};

// VAL_CPF modes.
enum class CpfMode { Cpf = 0, ClearsName = 1, Caepf = 2 };

// CPF (modes 0 and 1: 11 digits, check digits at 10-11) or CAEPF (mode 2: 14 digits, check
// digits at 13-14). An empty text is accepted unless `required`.
[[nodiscard]] DocCheck VAL_CPF(std::string_view text, bool required, CpfMode mode = CpfMode::Cpf);
// CNPJ: digits at 1-12, check digits at 13-14.
[[nodiscard]] DocCheck VAL_CGC(std::string_view text, bool required);
// NIT/PIS: kind 1 is the employee NIT of a payroll row (its own messages), 2 any other.
[[nodiscard]] DocCheck VAL_NIT(std::string_view text, int kind);
// NIRF of a rural property: 7 digits and a check digit.
[[nodiscard]] DocCheck VENIRF(std::string_view text);
// RENAVAM of a vehicle: the value becomes 11 digits, zero padded.
[[nodiscard]] DocCheck VERENAVAM(std::string_view text);
// Receipt number of a return: 10 digits and 2 check digits; blank check digits are filled in.
[[nodiscard]] DocCheck receiptCheck(std::string_view text);
// A free field holding a CPF or a CNPJ: separators put (the value), then the matching check.
[[nodiscard]] DocCheck CPFCGC(std::string_view text, bool required);

// The two check digits of a CPF's first 9 digits ("35" for 111444777).
std::string cpfDigits(std::string_view nine);
// The two check digits of a CNPJ's first 12 digits.
std::string cnpjDigits(std::string_view twelve);
// The two check digits of a CAEPF's first 12 digits.
std::string caepfDigits(std::string_view twelve);
// The check digit of a NIT/PIS's first 10 digits.
char nitDigit(std::string_view ten);
// The check digit of a RENAVAM's first 10 digits.
char renavamDigit(std::string_view ten);
// The two check digits of a receipt's first 10 digits.
std::string receiptDigits(std::string_view ten);

// Generic modulus-11 digit: weights n+1 ... 2 from the left; a raw digit of 10 or 11 becomes
// `high`. Empty digits give an empty text.
std::string MODULO_11(std::string_view digits, char high);
// DVFUNDO: the two modulus-11 digits (high 1) of a CNPJ, used in fund-donation references.
std::string DVFUNDO(std::string_view cnpj);

// TIRA_PONTO: only the digits of the text.
std::string TIRA_PONTO(std::string_view text);
// The outcome of putting separators: the text and the message shown on the way, if any.
struct Separated {
  std::string value;
  std::vector<std::string> message;
};
// CONTAPONTO: CNPJ separators for 14 characters, CPF separators and 4 blanks for 11, the text
// unchanged otherwise (and when already formatted or not starting with a digit).
Separated CONTAPONTO(std::string_view text);
// POEPONTO mode 0: an already formatted text as it is, else CONTAPONTO. Mode 1: by the payment
// code of the payment row (codes that take only a CNPJ or only a CPF).
Separated POEPONTO(std::string_view text, int mode, int paymentCode = 0);

// A document kind the batch checker knows ("cpf", "caepf", "cnpj", "cpfcnpj", "nit", "nirf",
// "renavam", "recibo"): the check and the stored form of an accepted number.
struct KindCheck {
  bool known = false;
  DocCheck check;
  std::string stored;
};
KindCheck checkDocument(std::string_view kind, std::string_view value);

}  // namespace tx::entry
