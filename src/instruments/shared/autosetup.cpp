/*
 * Works out the numbers behind the automatic trigger and set-up without touching window or driver.
 * Sample codes of 16 bits become volts through the channel's range: 256 codes make one converter
 * step, and 128 steps from mid-scale make one range. State stays with the caller, in
 * TAutoSetupState and TSettings; bPreTrigSaved ties saving the pre-trigger position to restoring
 * it.
 */
#include "instruments/shared/autosetup.h"

#include "core/langdef.h"
#include "core/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kardeno {

Extended AutoSetupHysteresis(uint16_t maximum, uint16_t minimum, Extended sensitivity) {
    // Codes 16384 to 49152 give a span of 128, so a range of 8 V yields 8 / 1280 * 128 = 0.8 V; a
    // flat signal takes the floor of 60 and yields 0.375 V.
    int32_t span = (int32_t{maximum} - int32_t{minimum}) / 256;
    if (span < 60) span = 60;
    return sensitivity / 1280 * span;
}

std::optional<Extended> AutomaticTrigLevel(uint8_t kind, uint8_t percentage, uint16_t maximum,
                                           uint16_t minimum, int32_t mean, Extended sensitivity) {
    int64_t span = 0, base = 0;
    switch (kind) {
    case 1:
        span = int64_t{maximum} - minimum;
        base = minimum;
        break;
    case 2:
        span = int64_t{maximum} - mean;
        base = mean;
        break;
    case 3:
        span = int64_t{mean} - minimum;
        base = minimum;
        break;
    default:
        return std::nullopt;
    }
    // Dividing first drops up to 99 codes of the span, less than one converter step. Codes 16384
    // to 49152 at 50 percent: 50 * 327 + 16384 = 32734, 34 below mid-scale, which truncates to
    // step 0 and so 0 V.
    int64_t level = percentage * (span / 100) + base;
    level = (level - 32768) / 256; // steps of the 8-bit trigger converter from mid-scale
    return sensitivity / 128 * static_cast<Extended>(level);
}

bool AutomaticValueMoves(Extended present, Extended value) {
    return std::fabs(present - value) > present * 0.05L;
}

int AutoSetupPeriodChannel(TTrigSource source, TMeasureMode mode) {
    switch (source) {
    case tsCh1:
        return 1;
    case tsCh2:
        return 2;
    case tsCh3:
        return 3;
    case tsCh4:
        return 4;
    case tsExternal:
        return mode == mCh1 || mode == mCh12 ? 1 : mode == mCh2 ? 2 : 0;
    default:
        return 1;
    }
}

void SaveAutoSetupPreTrigger(TAutoSetupState& a, TSettings& s) {
    // Cleared first, so a start that changes nothing leaves no older position to restore.
    a.bPreTrigSaved = false;
    if (s.lPreSamples() * 2 <= s.lRecordLength()) return;
    a.bPreTrigSaved = true;
    a.SavedPreTrigKind = s.ptPreTrigKind();
    a.rSavedPreTrigValue = s.rPreTrigValue();
    s.SetptPreTrigKind(ptPercentage);
    s.SetrPreTrigValue(0);
}

void RestoreAutoSetupPreTrigger(TAutoSetupState& a, TSettings& s) {
    if (!a.bPreTrigSaved) return;
    // Cleared before the test below, so a saved position is given back at most once.
    a.bPreTrigSaved = false;
    // A position the user picked meanwhile stays.
    if (s.ptPreTrigKind() != ptPercentage || s.rPreTrigValue() != 0) return;
    s.SetptPreTrigKind(a.SavedPreTrigKind);
    s.SetrPreTrigValue(a.rSavedPreTrigValue);
}

uint16_t AutoSetupTimebaseKey(int periods) {
    if (periods < 2) return AutoSetupSlowerKey;
    if (periods > 5) return AutoSetupFasterKey;
    return 0;
}

namespace {
void AppendNumber(std::string& out, int64_t value) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}

// The first count characters of a UTF-8 text.
size_t CharacterPrefixBytes(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t chars = 0; i < text.size() && chars < count; ++chars) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character, so the cut falls between characters.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}
} // namespace

void AveragingReadoutText(const TLanguageTexts& texts, int32_t reached, int32_t averagingIndex,
                          std::string& out) {
    out.clear();
    out += texts.AppText<31591>();
    out += ' ';
    // The caption is cut before the numbers are added, so a long one cannot displace them.
    out.resize(CharacterPrefixBytes(out, 111));
    AppendNumber(out, reached);
    out += texts.AppText<17494>();
    const int32_t index =
        std::clamp(averagingIndex, AveragingNumbers.LowIndex, AveragingNumbers.HighIndex);
    AppendNumber(out, AveragingNumbers[index]);
}

} // namespace kardeno
