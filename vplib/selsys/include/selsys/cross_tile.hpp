// Cross-tile index channels: the index of an item of a library layer kept
// with the layer's template coverage, whose entries lead from a value to
// the tiles holding it, and the index of the same item in the tile a scan
// stands on (the mapsection index).
#pragma once

#include "vmbase/ftext.hpp"

namespace sel {

inline constexpr int kCrossTileChannels = 10;

void CTIINI();
void CTIFIN();
void CTIEXI(vm::CFStr reference, const int& cls, vm::CFStr subclass, vm::CFStr item, int& status);
void CTITIM(vm::CFStr reference, const int& cls, vm::CFStr subclass, vm::CFStr item, long long& time);
void CTIOPN(vm::CFStr reference, const int& cls, vm::CFStr subclass, vm::CFStr item, const int& access, const int& lock,
            int& channel, int& status);
void CTICLS(const int& channel);
void CTITOP(const int& channel, int& status);
void CTISEEK(const int& channel, const double& value, vm::CFStr text, const int& op, int& status);
void CTINEXT(const int& channel, double& value, vm::FStr text, int& record, int& status);
void CTITOPMS(const int& channel, int& status);
void CTISEEKMS(const int& channel, const double& value, vm::CFStr text, const int& op, int& status);
void CTINEXTMS(const int& channel, double& value, vm::FStr text, int& record, int& status);
void CTIFORCEMS(const int& channel, vm::CFStr mapsection, int& status);
void CTINRECSMS(const int& channel, int& count);
void S_CTICHECKMS(const int& channel, int& status);

void ctiiniC();
void ctifinC();
int ctiexiC(const char* layer, int cls, const char* subclass, const char* item);
int ctiopnC(const char* layer, int cls, const char* subclass, const char* item, int access, int lock);
void cticlsC(int channel);
int ctitopC(int channel);
int ctitopmsC(int channel);
int ctiseekC(int channel, double value, const char* text, int op);
int ctiseekmsC(int channel, double value, const char* text, int op);
int ctinextC(int channel, double* value, char* text, int* record);
int ctinextmsC(int channel, double* value, char* text, int* record);
int ctiforcemsC(int channel, const char* name);
int ctinrecsmsC(int channel);

}  // namespace sel
