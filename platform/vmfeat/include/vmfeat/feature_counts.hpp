// Counts over a coverage's feature files, and the components that nothing
// here writes (links, edit masks), which read as absent.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Arcs, arc segments (vertices less one, summed over the arcs) and the
// highest node number. st 0, or -1 when the arc file cannot be opened (the
// counts are then 0).
void CNTARC(CFStr cov, int& arcs, int& segments, int& max_node, int& st);
// The same without the node numbers.
void QKCNTA(CFStr cov, int& arcs, int& segments, int& st);
// Label points; st -1 (count 0) when the label file cannot be opened.
void CNTLAB(CFStr cov, int& labels, int& st);
// Topology state of a region subclass: 2 built (its polygon file exists
// beside its cross-references), 1 preliminary (cross-references only),
// 0 none.
int RXPPRL(CFStr cov, CFStr sub);

// Links: the open always fails (unit 0, st -1).
void LNKOPN(int& unit, CFStr cov, const int& access, int& st);
void LNKREC(const int& unit, int& count);
void LNKCLS(const int& unit);
// Edit masks: st -1 (no masks); MSKSIZ gives an area of 0.
void MSKRD(CFStr cov, const int& code, int& st);
void MSKSIZ(double& area);

}  // namespace vm
