/*
 * Builds and runs a modal box with program details, contact lines and a picture that changes by
 * itself. The constructor makes the controls, FormCreate sizes them, and FormShow fills in the
 * texts and starts the slide show; the instrument has to be set before that, since FormShow reads
 * it. Two timers hand over to each other: one waits and loads the next picture into the hidden
 * LogoImage, the other blends it into the visible ProgramIcon in ten passes and restarts the
 * first. Closing stops both.
 */
#include "dialogs/about.h"

#include "dialogs/message.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cctype>

namespace kardeno {

// ------------------------------------------------------------ rules

std::string WebSiteUrl(const std::string& text) {
    if (text.empty()) return {};
    std::string url = text.find("://") == std::string::npos ? "http://" + text : text;
    std::string scheme = url.substr(0, url.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return {};
    return url;
}

std::string WebSiteErrorText(int shellResult) {
    switch (shellResult) {
    case 2:
        return "file not found";
    case 31:
        return "Error: No browser";
    default:
        return "Error: " + std::to_string(shellResult);
    }
}

bool IsContactFileName(const std::string& name) {
    // The length test keeps the substr below in range and rejects a bare .txt; a.txt has the
    // shortest length that passes. The separator test refuses a path into another directory.
    if (name.size() <= 4 || name[0] == '.') return false;
    if (name.find_first_of("/\\") != std::string::npos) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".txt";
}

const std::array<const char*, 6> BuiltInContactLines{
    "Velmor Tarvix",   "Meetstraat 1",          "1000 AA Lindeveld",
    "The Netherlands", "Tel. +31 00 000 00 00", "Fax +31 00 000 00 01",
};

void FillContactLines(TStrings* lines, const std::string& name, const std::string& dir) {
    if (IsContactFileName(name)) {
        std::string file = IncludeTrailingPathDelimiter(dir) + name;
        if (FileExists(file)) {
            try {
                lines->LoadFromFile(file);
                // A file that loads is final, even an empty one; the built-in lines serve when the
                // name is refused, the file is absent or the load throws.
                return;
            } catch (const Exception&) {
                // unreadable: the built-in lines follow
            }
        }
    }
    // Drops whatever a failed load may have left, so the built-in lines do not follow half a file.
    lines->Clear();
    for (const char* line : BuiltInContactLines)
        lines->Add(line);
}

// ------------------------------------------------------------ the form

namespace {

// The height of one line of text in font.
int LineHeight(const TFont& font) {
    TBitmap probe(1, 1);
    probe.Canvas->Font->Assign(font);
    return probe.Canvas->TextHeight("Ag");
}

} // namespace

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner) {
    SetName("AboutBox");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(440);
    SetClientHeight(251);
    ContactDir = ProgramDir();

    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsFrame);

    auto image = [this](const char* name) {
        auto* i = new TImage(this);
        i->SetName(name);
        i->SetParent(this);
        i->SetStretch(true);
        return i;
    };
    ProgramIcon = image("ProgramIcon");
    LogoImage = image("LogoImage");
    LogoImage->SetVisible(false);

    auto label = [this](const char* name) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetAutoSize(false);
        l->SetTransparent(true);
        return l;
    };
    ProductName = label("ProductName");
    ProductName->Font()->SetStyle({fsBold});
    // A label with its own font does not follow the form's, so FormCreate and FormShow set size
    // and name on it separately.
    ProductName->SetParentFont(false);
    Version = label("Version");
    Copyright = label("Copyright");
    Copyright->SetWordWrap(true);
    // The comment line wraps, as the copyright does: a long one (or a
    // longer translation) shows whole instead of being cut off.
    Comments = label("Comments");
    Comments->SetWordWrap(true);
    WebSite = label("WebSite");
    WebSite->SetParentFont(false);
    Email = label("Email");

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetColor(clBtnFace);
    Memo1->SetVisible(false);

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetParent(this);
    OKButton->SetDefault(true);
    OKButton->SetCancel(true);
    OKButton->SetModalResult(mrOk);
    OKButton->SetTabStop(true);

    DissolveTimer = new TTimer(this);
    DissolveTimer->SetName("DissolveTimer");
    DissolveTimer->SetEnabled(false);
    DissolveTimer->SetInterval(50);
    NextImageTimer = new TTimer(this);
    NextImageTimer->SetName("NextImageTimer");
    NextImageTimer->SetEnabled(false);
    NextImageTimer->SetInterval(2000);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    NextImageTimer->OnTimer = [this](TObject* s) { NextImageTimerTimer(s); };
    DissolveTimer->OnTimer = [this](TObject* s) { DissolveTimerTimer(s); };
    OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
    WebSite->OnClick = [this](TObject* s) { WebSiteClick(s); };
}

// Only stores the values; a call after FormShow has run changes neither the name shown nor the
// picture count.
void TAboutBox::SetInstrument(const std::string& modelName, bool hasFunctionGenerator) {
    FModelName = modelName;
    FHasFunctionGenerator = hasFunctionGenerator;
}

void TAboutBox::FormCreate(TObject*) {
    Screen.SetCursors(crHand2, StandardCursor(crHandPoint));
    WebSite->SetCursor(crHand2);
    FKeyState = 1;
    Font()->SetSize(ScaledFontSizes[9]);
    ProductName->Font()->SetSize(ScaledFontSizes[9]);
    WebSite->Font()->SetSize(ScaledFontSizes[9]);
    WebSite->Font()->SetColor(clBlue);
    WebSite->Font()->SetStyle({fsUnderline});

    SetClientWidth(441);
    SetClientHeight(252);
    Bevel1->SetBounds(8, 8, ClientWidth() - 16, ClientHeight() - 51);
    OKButton->SetBounds((ClientWidth() - 118) / 2, ClientHeight() - 8 - 27, 118, 27);
    for (TImage* i : {ProgramIcon, LogoImage})
        i->SetBounds(Bevel1->Left() + 8, Bevel1->Top() + 8, 249, 183);

    int left = ProgramIcon->Left() + ProgramIcon->Width() + 8;
    // The picture ends at 16 + 249 = 265, so the text column starts at 273 and is 425 - 265 - 8 =
    // 152 wide, ending 8 pixels inside the bevel's right edge at 433.
    int width = Bevel1->Width() - (ProgramIcon->Left() + ProgramIcon->Width()) - 8;
    int height = LineHeight(*ProductName->Font());
    int top = ProgramIcon->Top();
    for (TLabel* l : {ProductName, Version, Copyright, Comments, WebSite, Email}) {
        l->SetBounds(left, top, width, l == Copyright || l == Comments ? 2 * height : height);
        top = l->Top() + l->Height() + 1;
    }
    int memoTop = Email->Top() + Email->Height() + 2;
    int pictureBottom = ProgramIcon->Top() + ProgramIcon->Height();
    // The memo takes what the labels leave, down to the picture's bottom edge at 199. With a line
    // height of 15 the labels end at 141, so the memo starts at 143 and is 56 high.
    Memo1->SetBounds(left, memoTop, width, pictureBottom - memoTop);
}

void TAboutBox::LoadPicture(int index) {
    LogoImage->Picture()->Bitmap()->LoadFromResourceName(FPictureNames[index]);
}

void TAboutBox::ShowFirstPicture() {
    FCurrentPicture = 1;
    LoadPicture(1);
    ProgramIcon->Picture()->SetBitmap(LogoImage->Picture()->Bitmap());
}

void TAboutBox::FillMemo() {
    Memo1->Lines()->Clear();
    FillContactLines(Memo1->Lines(), DialogTexts().AppText<219>(), ContactDir);
    Memo1->SetVisible(true);
}

void TAboutBox::FormShow(TObject*) {
    const TLanguageTexts& texts = DialogTexts();
    std::string fontName = DialogFontName();
    Font()->SetName(fontName);
    ProductName->Font()->SetName(fontName);
    WebSite->Font()->SetName(fontName);
    // The function generator picture is last in the list, so a count of 5 leaves it out of the
    // rotation without touching the names.
    FPictureCount = FHasFunctionGenerator ? 6 : 5;
    FPictureNames[1] = "ABOUT_VELMOR";
    FPictureNames[2] = "ABOUT_SCOPE";
    FPictureNames[3] = "ABOUT_SPECTR";
    FPictureNames[4] = "ABOUT_VOLT";
    FPictureNames[5] = "ABOUT_TRANS";
    FPictureNames[6] = "ABOUT_FUNC";

    ShowFirstPicture();
    FDissolveDone = true;
    NextImageTimer->SetEnabled(true);

    Copyright->SetParentFont(false);
    Copyright->Font()->SetName(fontName);
    Copyright->Font()->SetSize(ScaledFontSizes[8]);

    SetCaption(StripAmpersands(texts.MenuText<5978>()));
    ProductName->SetCaption(FModelName);
    std::string version = texts.AppText<31>();
    if (!version.empty())
        version[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(version[0])));
    Version->SetCaption(version);
    Copyright->SetCaption(texts.AppText<62>());
    Comments->SetCaption(texts.AppText<39329>());
    OKButton->SetCaption(texts.AppText<6765>());
    WebSite->SetCaption(texts.AppText<157>());
    Email->SetCaption(texts.AppText<188>());
    FillMemo();
    // The focus on OK, not in the contact lines (made first): Enter closes
    // the box as Escape does.
    SetActiveControl(OKButton);
}

void TAboutBox::NextImageTimerTimer(TObject*) {
    NextImageTimer->SetEnabled(false);
    FDissolvePass = 0;
    // Steps through 1 to FPictureCount and wraps: with 5 pictures, 4 % 5 + 1 gives 5 and 5 % 5 + 1
    // gives 1.
    FCurrentPicture = static_cast<uint8_t>(FCurrentPicture % FPictureCount + 1);
    LoadPicture(FCurrentPicture);
    FDissolveDone = false;
    DissolveTimer->SetEnabled(true);
}

void TAboutBox::DissolveTimerTimer(TObject*) {
    // A tick that still arrives after closing has turned the timer off is dropped here; otherwise
    // the end of this method would start a timer again.
    if (!DissolveTimer->Enabled()) return;
    DissolveTimer->SetEnabled(false);
    TBitmap* to = LogoImage->Picture()->Bitmap();
    ProgramIcon->Canvas(); // a picture to draw on
    TBitmap* shown = ProgramIcon->Picture()->Bitmap();
    const int width = std::min(to->Width(), shown->Width());
    const int height = std::min(to->Height(), shown->Height());
    // The old picture is copied once, on the first pass, because each pass writes over the shown
    // bitmap. Blending from already mixed pixels would compound the steps and spoil the even fade.
    if (FDissolvePass == 0) {
        FDissolveFrom.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            std::copy_n(shown->ScanLine(y), width, FDissolveFrom.begin() + ptrdiff_t(y) * width);
    }
    // Pass p shows (p + 1) tenths of the new picture over the old one.
    const int part = FDissolvePass + 1;
    // Blends one colour channel in place. From 100 to 200 the first pass gives 110 and the tenth
    // exactly 200. The arithmetic is signed because a channel can fall: from 200 to 100 the first
    // pass gives 190.
    auto mix = [part](uint32_t a, uint32_t b, int shift) {
        const int from = static_cast<int>((a >> shift) & 0xFF);
        const int into = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<uint32_t>(from + (into - from) * part / 10) << shift;
    };
    // If the pixel count no longer matches the copy taken on the first pass, nothing is drawn,
    // which keeps the loop from reading past the copy's end. The pass still counts, so the timers
    // go on.
    if (FDissolveFrom.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
        for (int y = 0; y < height; ++y) {
            const uint32_t* from = FDissolveFrom.data() + ptrdiff_t(y) * width;
            const uint32_t* into = to->ScanLine(y);
            uint32_t* row = shown->ScanLine(y);
            for (int x = 0; x < width; ++x)
                row[x] = 0xFF000000u | mix(from[x], into[x], 16) | mix(from[x], into[x], 8) |
                         mix(from[x], into[x], 0);
        }
    }
    ProgramIcon->Invalidate();
    ++FDissolvePass;
    // Ten passes at 50 ms take about half a second; the last one starts the two-second wait for
    // the next picture.
    if (FDissolvePass < 10) {
        DissolveTimer->SetEnabled(true);
    } else {
        FDissolveDone = true;
        NextImageTimer->SetEnabled(true);
    }
}

void TAboutBox::OKButtonClick(TObject*) {
    DissolveTimer->SetEnabled(false);
    NextImageTimer->SetEnabled(false);
    FDissolveDone = true;
}

void TAboutBox::FormClose(TObject*, TCloseAction&) {
    DissolveTimer->SetEnabled(false);
    NextImageTimer->SetEnabled(false);
    FDissolveDone = true;
}

void TAboutBox::WebSiteClick(TObject*) {
    const std::string& text = WebSite->Caption();
    if (text.empty()) return;
    std::string url = WebSiteUrl(text);
    int result = url.empty() ? SHELL_OPEN_REFUSED : ShellOpen(url);
    // A rejected address never reaches the shell; a fixed code stands in for its result. As with
    // ShellExecute, values up to 32 are errors and larger ones mean success.
    if (result <= 32) ShowMessage(WebSiteErrorText(result));
}

void TAboutBox::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // FKeyState is the one-based position of the key expected next, hence the - 1. A wrong key
    // goes back to the start and is not itself tested as the first key.
    if (Key != AboutKeySequence[FKeyState - 1]) {
        FKeyState = 1;
        return;
    }
    if (FKeyState < AboutKeySequence.size()) {
        ++FKeyState;
        return;
    }
    // Resetting the position lets the sequence be typed again. The rest puts the opening picture,
    // the texts and the contact lines back, looking for the contact file afresh.
    FKeyState = 1;
    const TLanguageTexts& texts = DialogTexts();
    FPictureNames[1] = "ABOUT_VELMOR";
    ShowFirstPicture();
    WebSite->SetCaption(texts.AppText<157>());
    Email->SetCaption(texts.AppText<188>());
    Copyright->SetVisible(true);
    FillMemo();
}

void ShowAboutBox(TControl* over, const std::string& modelName, bool hasFunctionGenerator) {
    // The box has no owner that would free it, so both the normal path and the catch do. Creation
    // stays outside the try because a throw there leaves no box to free.
    auto* box = Create<TAboutBox>(nullptr);
    try {
        box->SetInstrument(modelName, hasFunctionGenerator);
        CenterFormOverControl(over, box);
        box->ShowModal();
    } catch (...) {
        box->Free();
        throw;
    }
    box->Free();
}

} // namespace kardeno
