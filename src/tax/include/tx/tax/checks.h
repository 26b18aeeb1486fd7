// Checks the tax screens apply to typed choices: the model switch and the carnê-leão type letters.
#pragma once

#include <string>
#include <vector>

namespace tx::tax {

// MUDA: switching between the complete and the simplified model. Final and departure returns
// are complete only.
struct ModelSwitch {
  bool refused = false;
  std::string USAPADRAO;               // the model after the switch
  std::vector<std::string> message;
};
ModelSwitch MUDA(const std::string& current, bool final, bool departure);

// The refusal shown when incentive deductions are typed in the simplified model.
const char* incentivesOnlyComplete();

// CHECK_LETRA: a type letter of income from individuals. Kind 1 checks the page's TIPO_PF,
// kind 0 the type column of a source row.
struct LetterCheck {
  bool accepted = true;
  bool error = false;                  // the message is an error notice (else information)
  std::vector<std::string> message;
};
struct LetterContext {
  int mode = 1;                        // CAL_AUTO
  std::string nature;                  // CODAT of the titular
  std::string occupation;              // CDPRO of the titular
  std::string payerCpf;                // kind 0: the row's payer CPF
  std::string beneficiaryCpf;          // kind 0: the row's beneficiary CPF
};
LetterCheck CHECK_LETRA(const std::string& letter, int kind, const LetterContext& ctx);

}  // namespace tx::tax
