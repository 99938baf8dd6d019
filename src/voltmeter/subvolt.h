// The voltmeter's display record and the word tables by which its
// enumerated fields appear in settings files.
#pragma once

#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <string>

namespace kardeno {

// One display (channel 1..4, display 1..3). Whoever copies display
// settings copies whole records.
struct TVoltDisplaySettings {
    uint8_t byMeasurement = 0;   // index into MeasurementNames
    Extended rUnitsGain = 1;     // units per volt of the shown value
    int32_t nUnitsOfMeasure = 0; // index into UnitNames 0..11; -1 user defined
    std::string sUnitsOfMeasure; // user-defined units, at most 20 characters
    Extended rImpedance = 600;   // ohm, for dBm and Power
    bool bRelativeMeasuring = false;
    Extended rRelativeValue = 0;
    Extended rLowValue = -20;
    Extended rHighValue = 20;
    uint8_t byDisplayValue = 0; // index into DisplayValueNames
    int32_t nNumbersPrecision = 6;
    // The next indicator update sets the indicator's range afresh; not
    // stored in settings files.
    bool bResetIndicatorRange = false;
    bool bShowDisplay = true;
    bool bShowIndicator = true;
    Extended rMinValue = 0;   // held minimum
    Extended rMaxValue = 0;   // held maximum
    Extended rHysteresis = 3; // percent change that counts as a new value
};

struct TVoltWord {
    uint16_t Index;
    const char* Word;
};

// Entry i has index i. The words are what settings files store.
inline constexpr std::array<TVoltWord, 11> MeasurementNames{{{0, "True RMS"},
                                                             {1, "Peak-Peak"},
                                                             {2, "Mean"},
                                                             {3, "Max"},
                                                             {4, "Min"},
                                                             {5, "dBm"},
                                                             {6, "Power"},
                                                             {7, "Crest"},
                                                             {8, "Frequency"},
                                                             {9, "Duty cycle"},
                                                             {10, "Moment"}}};

inline constexpr std::array<TVoltWord, 18> DisplayValueNames{{{0, "Ch1"},
                                                              {1, "Ch2"},
                                                              {2, "Ch3"},
                                                              {3, "Ch4"},
                                                              {4, "Ch1 * Ch2"},
                                                              {5, "Ch1 / Ch2"},
                                                              {6, "Ch2 / Ch1"},
                                                              {7, "Ch1 - Ch2"},
                                                              {8, "Ch2 - Ch1"},
                                                              {9, "Ch1 + Ch2"},
                                                              {10, "> then Hi"},
                                                              {11, "< then Lo"},
                                                              {12, ">< Comp"},
                                                              {13, "<> Hi Lo"},
                                                              {14, "Max"},
                                                              {15, "Min"},
                                                              {16, "log(1/2)"},
                                                              {17, "log(2/1)"}}};

inline constexpr std::array<TVoltWord, 3> SoundDeviceNames{
    {{0, "PC Speaker"}, {1, "WAV Device"}, {2, "MIDI Device"}}};

// Entry 12 is the word of nUnitsOfMeasure = -1; no record holds 12.
inline constexpr std::array<TVoltWord, 13> UnitNames{{{0, "Volt"},
                                                      {1, "Ampere"},
                                                      {2, "Degree C"},
                                                      {3, "Degree F"},
                                                      {4, "Watt"},
                                                      {5, "Percent"},
                                                      {6, "Meter"},
                                                      {7, "Kilogram"},
                                                      {8, "Newton"},
                                                      {9, "Coulomb"},
                                                      {10, "Bar"},
                                                      {11, "Hertz"},
                                                      {12, "User defined"}}};

// Measurement kinds (MeasurementNames) and display-value kinds
// (DisplayValueNames) the analysis names.
enum : uint8_t {
    mkTrueRms,
    mkPeakPeak,
    mkMean,
    mkMax,
    mkMin,
    mkDbm,
    mkPower,
    mkCrest,
    mkFrequency,
    mkDutyCycle,
    mkMoment
};
enum : uint8_t {
    dvCh1,
    dvCh2,
    dvCh3,
    dvCh4,
    dvProduct,
    dvRatio12,
    dvRatio21,
    dvDifference12,
    dvDifference21,
    dvSum,
    dvAboveHigh,
    dvBelowLow,
    dvWindow,
    dvOutsideWindow,
    dvMax,
    dvMin,
    dvLog12,
    dvLog21
};
inline constexpr int32_t kHertzUnit = 11;
inline constexpr int32_t kUserDefinedUnit = -1;

} // namespace kardeno
