// The section record editor (EDITA).
#include "tx/entry/section_editor.h"

#include <string>
#include <vector>

#include "tx/screen/screen.h"
#include "tx/screen/windows.h"

namespace tx::entry {

SectionExit EDITA(int section, int, OpenReturn&) {
  // The list editor itself is not in this version yet: the list is not shown.
  screen::AVISOSN(std::vector<std::string>{"Esta função ainda não está disponível nesta versão do programa.",
                                           "(seção " + std::to_string(section) + " da declaração)"},
                  0, {}, "Aviso");
  screen::vars().ULTTECLA = screen::key::Esc;
  return SectionExit::Escaped;
}

}  // namespace tx::entry
