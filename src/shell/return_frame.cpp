// The editing frame of an open return: its menu, its hot keys, the screen loop GIRO, the
// intermediate save SAL_DEC and leaving SAI_DA_DEC.
#include "return_frame.h"

#include "carne_leao_screen.h"
#include "gains_screens.h"
#include "identification_screen.h"
#include "return_screens.h"
#include "rural_screens.h"
#include "sending.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "tx/entry/pendency_open.h"
#include "tx/entry/return_editing.h"
#include "tx/entry/screen_navigation.h"
#include "tx/entry/section_editor.h"
#include "tx/screen/colors.h"
#include "tx/screen/menu.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

// The return open in this frame.
struct Frame {
  entry::OpenReturn ret;
  bool leaving = false;  // LSAI: the return is being left
  bool ignore = false;   // CIGNORE = "I": left without saving
};
Frame* g_frame = nullptr;

std::string formattedCpf(const std::string& c) {
  if (c.size() != 11) return c;
  return c.substr(0, 3) + "." + c.substr(3, 3) + "." + c.substr(6, 3) + "-" + c.substr(9, 2);
}

// The register of the current folder in area 9 again (a save takes it with the other tables).
void reopenRegister() {
  if (!workAreas().table(9)) (void)ABERTURA(9);
}

void notYet(int section) {
  screen::AVISOSN(std::vector<std::string>{"Esta função ainda não está disponível nesta versão do programa.",
                                           "(seção " + std::to_string(section) + " da declaração)"},
                  0, {}, "Aviso");
}

entry::SaveSettings saveSettings() {
  entry::SaveSettings s;
  s.params = programCalcParams();
  s.NOMEAG = programState().NOMEAG;
  return s;
}

bool isProtected(const Frame& f) { return entry::statusProtected(f.ret.IMP09, programState().STATRAVA); }

// SAL_DEC: the intermediate save (Alt+W, and automatically after a screen when it is due).
void SAL_DEC() {
  Frame* f = g_frame;
  ProgramState& s = programState();
  if (!f) return;
  if (isProtected(*f)) {
    if (screen::AVISOSN(std::vector<std::string>{"Declaração com Status de proteção contra alteração.",
                                                 "Configurado para não salvar qualquer modificação!",
                                                 "Se desejar salvar mude o Status na tela F11",
                                                 "Deseja alterar agora esse Status?"},
                        2) != "S")
      return;
    f->ret.IMP09.set("ESTATUS", Decimal(2));
  }
  if (s.TEMP_SAL >= 98) return;
  const int area = workAreas().selected();
  Status st = entry::SALVATUDO(f->ret, false, saveSettings());
  reopenRegister();
  workAreas().select(area);
  if (!st)
    screen::AVISOSN(std::vector<std::string>{st.message, "Os dados continuam guardados neste terminal."}, 8);
}

// SAI_DA_DEC: leaving the return (17 asks, 111 saves, 112 leaves without saving).
void SAI_DA_DEC(int section) {
  Frame* f = g_frame;
  if (!f) return;
  auto leave = [&](bool save) {
    f->leaving = true;
    f->ignore = !save;
  };
  if (isProtected(*f)) {
    if (screen::AVISOSN(std::vector<std::string>{"Declaração com Status de proteção contra alteração.",
                                                 "Configurado para não salvar qualquer modificação!",
                                                 "Desejando salvar alterações mude o Status na tela F11",
                                                 "O programa pode alterar agora esse Status?"},
                        2) == "S") {
      f->ret.IMP09.set("ESTATUS", Decimal(2));
      return;
    }
    leave(false);
    return;
  }
  if (section == 17) {
    std::string a = screen::AVISOSN(std::vector<std::string>{"Termina a Declaração?",
                                                             "Sim....... Salva tudo e sai.       ",
                                                             "Não....... Volte para a declaração.",
                                                             "Cancelar.. Sai sem salvar as alterações."},
                                    3);
    if (a == "S") {
      leave(true);
    } else if (a != "N") {
      if (screen::AVISOSN("Confirme a sair sem salvar!", 2) == "S") leave(false);
    }
    return;
  }
  if (section == 112) {
    if (screen::AVISOSN("Sai da declação sem Salvar as alterações?", 2) == "S") leave(false);
    return;
  }
  leave(true);
}

void toggleClock();

// Shows one screen of the return; the key that ended it (Esc when it ends the loop).
int showScreen(Frame& f, entry::ScreenAt at) {
  // the lists of the return and the section of the list editor that shows each
  struct List {
    int page, section, variant;
  };
  static constexpr List kLists[] = {{11, 1, 0}, {12, 20, 0}, {13, 2, 0}, {14, 20, 0},  {41, 3, 0},
                                    {42, 3, 0}, {43, 4, 0},  {45, 3, 0}, {51, 5, 0},   {52, 22, 0},
                                    {53, 23, 0}, {54, 8, 0}, {55, 9, 0}, {62, 11, 0},  {63, 11, 2},
                                    {101, 34, 1}, {105, 35, 1}, {106, 36, 1}, {201, 34, 2}, {205, 35, 2}, {206, 36, 2}};
  f.ret.OPCIR_1 = at.OPCIR_1;
  if (at.OPCIR_1 == 62) {  // the program's notes are brought up to date before they are shown
    if (Status st = checkOpenReturnNow(f.ret); !st) screen::AVISOSN(st.message, 8);
  }
  if (auto how = formPage(f.ret, at)) {  // identification, departure and status pages
    if (*how == entry::SectionExit::Left) f.leaving = true;
    return *how == entry::SectionExit::Key ? screen::vars().ULTTECLA : int(key::Esc);
  }
  if (at.OPCIR_1 == 21 || at.OPCIR_1 == 22) return RENDPF(f.ret, at.OPCIR_1, f.leaving);  // carnê-leão
  // The form screens of the computation: Alt+W and Alt+H run here and show the screen again.
  auto form = [&](const std::function<int()>& show) {
    for (;;) {
      const int k = show();
      if (k == key::altLetter(U'W')) SAL_DEC();
      else if (k == key::altLetter(U'H')) toggleClock();
      else if (k == key::altLetter(U'T')) f.leaving = true;
      else return k;
      if (f.leaving) return int(key::Esc);
    }
  };
  if (at.OPCIR_1 == 31 || at.OPCIR_1 == 32) return form([&] { return summaryScreen(f.ret, at.OPCIR_1); });
  if (at.OPCIR_1 == 71) return form([&] { return taxScreen(f.ret); });
  if (at.OPCIR_1 == 72) return form([&] { return balanceScreen(f.ret); });
  if (at.OPCIR_1 >= 81 && at.OPCIR_1 <= 88) return form([&] { return gainsScreen(f.ret, at.OPCIR_1); });  // capital gains
  if (at.OPCIR_1 >= 91 && at.OPCIR_1 <= 96) return form([&] { return worksheetScreen(f.ret, at.OPCIR_1); });  // variable income
  if (ruralFormPage(at.OPCIR_1)) return form([&] { return ruralScreen(f.ret, at.OPCIR_1); });
  for (const List& l : kLists) {
    if (l.page != at.OPCIR_1) continue;
    entry::SectionExit how = entry::EDITA(l.section, l.variant, f.ret);
    if (how == entry::SectionExit::Left) f.leaving = true;
    return how == entry::SectionExit::Key ? screen::vars().ULTTECLA : int(key::Esc);
  }
  notYet(at.OPCIR_1);
  return key::Esc;
}

// GIRO: screen after screen from `at` until Esc, a screen that ends the loop, or leaving.
void GIRO(entry::ScreenAt at) {
  Frame& f = *g_frame;
  ProgramState& s = programState();
  while (at.TELA != 0 && !f.leaving) {
    int k = showScreen(f, at);
    // what the screen changed in the record variables is kept for a recovery
    if (Status w = entry::writeRecordVariables(f.ret); !w) screen::AVISOSN(w.message, 8);
    screen::MENS(0, "");
    const long now = clock().secondsOfDay();
    long since = now - f.ret.SEM_SALV;
    if (since < 0) since += 86400;
    if (s.TEMP_SAL > 0 && s.TEMP_SAL < 98 && since / 60 >= s.TEMP_SAL) SAL_DEC();
    if (k == key::Esc || f.leaving) break;
    entry::LoopCase c{f.ret.rural(), f.ret.CATVATUAL == "N", at.TELA == 6 && f.ret.newTaxpayer};
    if (at.TELA == 6) f.ret.newTaxpayer = false;  // the identification was shown once
    // a note followed from the notes list: its screen comes next
    if (auto followed = k == key::CtrlJ ? entry::takeFollowedNote() : std::nullopt) {
      at = *followed;
      continue;
    }
    at = entry::nextScreen(at, k, c);
  }
}

// MENUCOMUM: one item of the return's menu (or its section key).
void MENUCOMUM(int section) {
  Frame& f = *g_frame;
  static const int kDependantOnly[] = {13, 14, 22, 85, 86, 87, 88, 94, 95, 96};
  for (int d : kDependantOnly)
    if (section == d && !f.ret.dependants()) {
      screen::AVISOSN("Sem dependentes para usar essa opção", 8);
      return;
    }
  if (((section >= 101 && section <= 109) || (section >= 201 && section <= 206)) && !f.ret.rural()) {
    screen::AVISOSN(std::vector<std::string>{"Esse contribuinte não esta selecionado que tenha necessidade da "
                                             "Atividade Rural. Se for o caso vá na tela de identificação e "
                                             "marque essa condição."},
                    8);
    return;
  }
  if (section == 17 || section == 111 || section == 112) {
    SAI_DA_DEC(section);
    return;
  }
  if (section == 121 || section == 122) {
    screen::showGuidance(section);
    return;
  }
  entry::ScreenAt at{};
  if (section >= 11 && section <= 14) at = {1, section};
  else if (section == 21 || section == 22) at = {2, section};
  else if (section == 31 || section == 32) at = {3, section};
  else if (section >= 41 && section <= 46) at = {4, section};
  else if (section == 51 || (section >= 56 && section <= 58)) at = {5, section};
  else if (section == 52 || section == 53) at = {23, section};
  else if (section == 54 || section == 55) at = {22, section};
  else if (section == 61) at = {6, 61};
  else if (section == 62 || section == 63) at = {11, section};
  else if (section == 71) at = {7, 71};
  else if (section == 72) at = {10, 72};
  else if (section >= 81 && section <= 88) at = {8, section};
  else if (section >= 91 && section <= 96) at = {9, section};
  else if (section >= 101 && section <= 106) at = {section - 89, section};
  else if (section >= 201 && section <= 206) at = {section - 189, section};
  if (at.TELA == 0) {
    notYet(section);
    return;
  }
  if (section >= 201) f.ret.CATVATUAL = "N";
  else if (section >= 101) f.ret.CATVATUAL = "S";
  GIRO(at);
}

// Alt+H: the editing clock paused or running again.
void toggleClock() {
  entry::OpenReturn& r = g_frame->ret;
  const long now = clock().secondsOfDay();
  if (!r.SEMHORA) {
    long counted = entry::editingSeconds(r.IMP09.num("TEM_USO").toInt(), r.INI_DECLA, now);
    r.IMP09.set("TEM_USO", Decimal(static_cast<long long>(std::min(counted, 999999L))));
  }
  r.SEMHORA = !r.SEMHORA;
  r.INI_DECLA = now;
  screen::MENS(0, r.SEMHORA ? "Contagem do tempo parada (Alt+H continua)" : "Contagem do tempo continua");
}

// The rural entries of the open return are kept in the LCDPR form (TIPO_LANCA 2 of the rural
// data, the work copy of table 15).
bool lcdprEntries() {
  Table* t = workAreas().table(entry::workArea(15));
  if (!t) return false;
  const uint32_t at = t->recNo();
  t->goTop();
  const bool lcdpr = !t->eof() && t->num("TIPO_LANCA") == Decimal(2);
  t->goTo(at);
  return lcdpr;
}

}  // namespace

bool editReturn(const std::string& cpf, bool newTaxpayer) {
  ProgramState& s = programState();
  Frame frame;
  Status st = entry::INIC_VAR(cpf, s.LRECUPERA, newTaxpayer, frame.ret, programCalcParams());
  reopenRegister();
  if (!st) {
    screen::AVISOSN(st.message, 8);
    return false;
  }
  g_frame = &frame;
  s.LESTOUNADECL = true;
  // a terminal lost while the return is open: what is typed stays in the work copies
  s.keepOpenReturn = [] {
    if (g_frame) (void)entry::writeRecordVariables(g_frame->ret);
  };

  const std::string title = s.LOCARQ + " CPF:" + formattedCpf(cpf) + " - " + trimBlanks(frame.ret.IMP09.str("NOMECONTR"));
  screen::LDialog* d = screen::LDLGSHOW(1, 0, screen::kRows - 1, screen::kCols - 1, title);
  if (d) {
    screen::display().surface().fill(1, 0, screen::kRows - 1, screen::kCols - 1, U' ',
                                     screen::attrOf(screen::colors().COR_ENCH_C));
    auto menu = std::make_unique<screen::LMenu>();
    ReturnMenuCase c{frame.ret.dependants(), frame.ret.rural(), lcdprEntries(),
                     trimRight(frame.ret.IMP09.str("ZEB_EXTER")) == "S"};
    buildReturnMenu(*menu, c, [](int section, const std::string&) { MENUCOMUM(section); });
    menu->create();
    for (int k : {key::F(1), key::F(2), key::F(3), key::F(4), key::F(5), key::F(6), key::F(7), key::F(8), key::F(9),
                  key::F(10), key::F(11), key::F(12), key::Alt | key::F(1), key::Alt | key::F(2),
                  key::Alt | key::F(3), key::Alt | key::F(7), key::altLetter(U'X'), key::altLetter(U'Z')})
      d->setKey(k, [k] { MENUCOMUM(MUDATEL(k)); });
    if (s.TEMP_SAL < 99) d->setKey(key::altLetter(U'W'), SAL_DEC);
    d->setKey(key::altLetter(U'T'), [] { SAI_DA_DEC(111); });
    d->setKey(key::altLetter(U'H'), toggleClock);
    screen::MENS(0, "F10 menu   Alt+W Salva   Alt+T Termina e salva   Esc Termina");
    if (frame.ret.newTaxpayer) GIRO(entry::firstPage(6));  // a new taxpayer starts on the identification
    while (!frame.leaving) {
      screen::Event e = screen::display().rawKey();
      bool used = d->runKey(e.key);
      if (!used && !frame.leaving) used = menu->handle(e);
      if (!used && e.key == key::Esc) SAI_DA_DEC(17);
    }
    d->menu = nullptr;
    d->close();
  }

  if (frame.ignore || !d) {
    entry::leaveWithoutSaving(frame.ret);
  } else if (Status saved = entry::SALVATUDO(frame.ret, true, saveSettings()); !saved) {
    // nothing is lost: the work copies stay for the recovery (F4 on the register)
    screen::AVISOSN(std::vector<std::string>{saved.message, "A declaração não foi salva. Os dados continuam guardados",
                                             "neste terminal e podem ser recuperados (F4)."},
                    8);
    entry::closeWorkCopies();
  } else if (s.OPTTRAN == 1 || (s.OPTTRAN == 2 && frame.ret.IMP09.num("ESTATUS").toInt() == s.SOESTE)) {
    // sent to the official program as saved, when the terminal's setting asks for it
    screen::MENS(0, "Transferindo os dados para o programa da Receita....");
    sendReturn(frame.ret.cpf, true);
  }
  reopenRegister();
  s.keepOpenReturn = nullptr;
  s.LESTOUNADECL = false;
  g_frame = nullptr;
  return s.OPCFIM == 1;
}

}  // namespace tx::shell
