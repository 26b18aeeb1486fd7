// Schema upgrade of the return tables, the asset-code fill, the full reindex and folder reorganisation.
#pragma once

#include <string>
#include <vector>

#include "tx/store/record.h"

namespace tx {

// Tables upgraded during one run of the upgrade command.
extern int NARQCORR;

// ---------------------------------------------------------------------------------------------
// Upgrade.

// True when a table of return number `n` with layout `layout` lacks its signature field (or has
// it with another type). Tables without a signature field are never out of date.
bool signatureMissing(int n, const Layout& layout);

// Checks table `n` of the current folder (creating it when missing); true, after the notice
// "ATUALIZAÇÃO NECESSÁRIA", when it is out of date.
bool VER_ATUAZ(int n);
// Checks tables 1 ... last of the current folder and stops at the first out of date (true).
bool VER_ATUAZ_ATE(int last);

// Rebuilds table `nn` ("04") of the current folder in the current layout when it is out of
// date; true when it was rebuilt. The table is held exclusively from the check to the end; the
// new file is written beside it, synced and renamed over it, and its index files are dropped
// so the next open builds them.
bool CORRIGE(const std::string& nn);
// Upgrades tables 02, 03, 04, 06, 16, 17 and 20 of the current folder (argument 0 only).
void CORRECAO(int arg);

// The value of field `from` held in `v`, converted for field `to`: the same value when it fits,
// text to number (and back), dates and logicals by their meaning; blank when it does not convert.
Value convertValue(const FieldDef& from, const Value& v, const FieldDef& to);

// The upgrade command: every folder of `folders` (the terminal's list; paths with or without
// the trailing "/") that still exists is upgraded, the others leave the list; the program
// folder's code lists are brought up to the shipped ones (updateCodeLists: each replaced table is
// told and counted, each edited one kept is told); then this terminal's work copies are deleted,
// except those still waiting for recovery.
void ATUALIZA_BASE(std::vector<std::string>& folders);

// ---------------------------------------------------------------------------------------------
// Asset codes.

// Fills blank asset groups and codes of IMP04 in the current folder from NOVO; the count filled,
// or -1 when a table could not be opened (already told to the operator).
int AJUSTABENS();
// The same with its result notice (mode 1).
void FAZ_AJUSBEM(int mode);

// ---------------------------------------------------------------------------------------------
// Work copies.

// True when this terminal's work copies hold a return still waiting for recovery: TMP_09tt
// holds a CPF whose register record in one of `folders` has NUSUAT = this terminal (or the
// copies cannot be read, which counts as waiting).
bool workCopiesAwaitRecovery(const std::vector<std::string>& folders);
// Deletes this terminal's work copies (TMP_nntt with their index files) from the work folder,
// unless they wait for recovery or are in use. Other terminals' copies are never touched.
void deleteWorkCopies(const std::vector<std::string>& folders);

// ---------------------------------------------------------------------------------------------
// Reindex and reorganisation.

// The full reindex (asks first), over the terminal's folder list.
void REINDEXA(const std::vector<std::string>& folders);
// Reorganises one folder: 3 = return tables only; 4 = also the program folder's tables when the
// folder is the program folder; 1 = like 4, then the start-up check with the folder current.
bool REORG(const std::string& folder, int mode);

}  // namespace tx
