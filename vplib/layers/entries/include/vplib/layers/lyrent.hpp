// The layer manager's operations for the fixed-width-text routines: texts
// come blank-padded with their length (trailing blanks carry no meaning),
// numbers by reference. Each entry converts its texts, calls one operation
// of the layer manager, the layer list file or the database source, puts
// returned texts back blank-padded, and returns the status it stores.
//
// The entries keep four pieces of state between calls: the held shape (of
// LYRGSH), the layer-name list (LYRLST), the item list (LYRITM) and the
// dataset list (LYRDSC).
#pragma once

#include "vmbase/ftext.hpp"

namespace vp {

using vm::CFStr;
using vm::FStr;

int LYREND(int& status);
int LYRCRE(CFStr name, const int& kind, CFStr source, CFStr server, CFStr class_text, int& status);
int LYRFCL(CFStr name, int& class_code);
int LYRDEL(CFStr name, int& status);
int LYRLCK(CFStr name, const int& kind, const double* box, const int& mode, int& status);
int LYRPRT(int& result);
int LYRDES(CFStr name, int& status);
int LYRDSF(CFStr path, int& status);
int LYRSAV(CFStr path, int& status);
int LYRRST(CFStr path, int& status);
int LYRQRY(CFStr name, CFStr query, int& status);
int LYRSFT(CFStr name, const int& relation, const double& distance, CFStr other, const int& feature, int& status);
int LYRFFT(CFStr name, const int& relation, const double& distance, CFStr other, const int& feature, const int& truth,
           int& status);
int LYRACC(CFStr name, const int& mode, int& status);
int LYRNEA(const int& index, const double& x, const double& y, const double& distance, int& feature, int& status);
int LYRWIN(const int& index, const double& xmin, const double& ymin, const double& xmax, const double& ymax,
           int& status);
int LYRFSU(const int& index, int& feature, int& status);
int LYRFST(const int& index, int& feature, int& status);
int LYRNXT(const int& index, int& feature, int& status);
int LYRPUT(const int& index, CFStr item, const double& value, CFStr text, int& status);
int LYRDSL(CFStr name, int& status);
int LYRRLG(CFStr name, CFStr log, int& status);
int LYRDFT(CFStr name, const int& value, int& status);
int LYREXT(CFStr name, double* box, double& zmin, double& zmax, double& mmin, double& mmax, int& status);
int LYRSWR(CFStr name, CFStr file, int& status);
int LYRSDL(CFStr name, CFStr file, int& status);
int LYRSRD(CFStr name, CFStr file, const int& record, int& value, int& status);
int LYRSCN(CFStr name, CFStr file, int& count, int& status);
int LYRLOP(CFStr name, const int& with_attributes, int& status);
int LYRLCL(CFStr name, int& status);
int LYRLCO(CFStr name, const int& table, const int& count, const CFStr* old_names, const CFStr* new_names, int& status);
int LYRLAT(CFStr name, const int& table, const int& record, int& status);
int LYRLPT(CFStr name, const int& channel, const int& record, int& out, int& status);
int LYRLLN(CFStr name, const int& channel, const int& record, int& out, int& status);
int LYRLPY(CFStr name, const int& polygons, const int& arcs, const int& record, int& out, int& status);
int LYRLSH(CFStr name, const void* point_list, int& out, int& status);
int LYRLRG(CFStr name, const int& memory, const int& count, const int& arcs, int& out, int& status);
int LYRLND(CFStr name, const int& table, const int& arcs, const int& record, int& out, int& status);
int LYRLTC(CFStr name, const int& channel, const int& record, int& out, int& status);
int LYRLAN(CFStr name, const int& channel, const int& record, int& out, int& status);
int LYRABG(CFStr name, CFStr column, int& status);
int LYRAEN(CFStr name);
int LYRANP(CFStr name, const void* record, const int& words, int& feature, int& status);
int LYRLMD(CFStr name, int& mode, int& status);
int LYRTIM(int& stamp);
int LYRSUM(CFStr name, int& kind, FStr source, FStr server, FStr class_text, int& exists, int& status);
int LYRSHP(CFStr name, CFStr file, const int& count, const CFStr* items, int& status);
int LYRCON(CFStr server, CFStr instance, CFStr user, CFStr password, int& status);
int LYRDIS(CFStr dataset, int& status);
int LYRKDS(CFStr dataset, CFStr layer, FStr text, int& status);
int LYRKLS(CFStr dataset, int& status);
int LYRKCL(CFStr layer, int& status);
int LYRSRV(FStr dataset, int& status);
int LYRKCR(CFStr dataset, CFStr layer, CFStr coverage, CFStr class_text, const double& grid, CFStr keyword,
           const int& count, const CFStr* old_names, const CFStr* new_names, int& status);
int LYRKLY(CFStr dataset, CFStr layer, int& status);

// Entries with logic of their own.
int LYRSSH(CFStr name, const int& relation, const double& distance, const int& kind, const int& count,
           const double* points, int& status);
int LYRFSH(CFStr name, const int& relation, const double& distance, const int& kind, const int& count,
           const double* points, const int& truth, int& status);
int LYRITS(CFStr name, const int& capacity, int& count, int* types, int* widths, FStr* names, int& status);
int LYRCIT(const int& index, const int& capacity, int& count, int* types, int* widths, FStr* names, int& status);
int LYROPN(CFStr name, const int& count, const CFStr* names, int& index, int& status);
int LYRCLS(const int& index, int& status);
int LYRDRW(const int& index, const int& shade, int& status);
int LYRGSH(const int& index, const int& capacity, int& type, const double& tolerance, double* box, int& first_ring,
           int& count, double* points, int& status);
int LYRGPT(const int& capacity, const int& first, double* points, int& status);
int LYRCEN(double& x, double& y, int& status);
int LYRGET(const int& index, CFStr item, int& type, double& value, FStr text, const int& width, int& length,
           int& status);
int LYRGQY(CFStr name, FStr query, int& status);
int LYRGSR(CFStr name, const int& capacity, int& relation, double& distance, int& shape_type, int& count,
           double* points, FStr other, int& feature, int& status);
int LYRGFL(CFStr name, const int& capacity, int& relation, double& distance, int& shape_type, int& count,
           double* points, FStr other, int& feature, int& truth, int& status);
int LYRALL(const int& capacity, int& count, FStr* names, int& status);
int LYRLST(const int& restart, CFStr kind_filter, CFStr class_filter, FStr name, int& status);
int LYRITM(CFStr name, const int& restart, FStr item, int& status);
int LYRIDF(CFStr name, CFStr item, int& type, int& width, int& status);
int LYRCID(const int& index, CFStr item, int& type, int& width, int& status);
int LYRDSC(CFStr dataset, const int& restart, FStr layer, int& status);
// def: valid, width, item type, decimals, output width.
void LYRMTY(const int& type, const int& text_width, const int& target, int* def);

}  // namespace vp
