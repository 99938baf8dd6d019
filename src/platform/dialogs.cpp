/*
 * Shows message, file, font, colour and printer dialogs through one replaceable service. The
 * dialog components, MessageDlg, ShowMessage and the beeps turn their properties or arguments into
 * a call on DialogService(), and the components take over the answer. TQtDialogService, the
 * default, runs its dialogs in a TModalRun, which copes with a dialog deleted inside its own loop,
 * and answers as unanswered when no dialog may show. TRecordingDialogService shows nothing: it
 * logs the call and replies from queues filled beforehand. A cancelled dialog leaves the
 * component's settings as they were.
 */
#include "platform/dialogs.h"

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/filefilter.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/printers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace kardeno {

namespace {
TMessageBoxWords& Words() {
    static TMessageBoxWords words;
    return words;
}
// An empty word means that the program set none, and the built-in English one stands in.
std::string WordOr(const std::string& word, const char* own) {
    return word.empty() ? std::string(own) : word;
}
} // namespace

void SetMessageBoxWords(const TMessageBoxWords& words) {
    Words() = words;
}

const TMessageBoxWords& MessageBoxWords() {
    return Words();
}

namespace {

// The window a dialog is modal over: the active one, else the modal one,
// else the form the program holds active (the window system may not have
// given the focus back yet after another dialog), else the main form (as at
// start-up): a dialog never opens behind the program's windows.
QWidget* DialogParent() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // A form whose widget does not exist yet is passed over; with no form left the dialog opens
    // without a parent.
    for (TForm* form : {Screen.ActiveForm(), Application.MainForm()})
        if (form && form->Visible() && form->WidgetIfMade()) return form->WidgetIfMade();
    return nullptr;
}

// A box left without an answer: Cancel where there is one, No in a yes/no
// box (the ending program confirms nothing), else its only button.
int UnansweredResult(unsigned flags) {
    // Differs from DefaultButtonResult, which gives the first button: an MB_YESNO box gives IDNO
    // here and IDYES there. Used when the box was never shown or was deleted while it ran.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

// A window system dialog for one modal run, made on the heap: the form it is
// modal over owns it as a child window, and a form freed while the dialog
// runs (the program ending without its display, from inside the dialog's
// loop) deletes it with its window. Such a dialog can never live on the
// stack. After Exec the dialog may be gone: Alive says whether it is there.
// A dialog of Qt's own that opens where the program's dialogs open: Qt
// places it over its parent, then it moves onto the screen and clear of the
// main form (which may stay on top and would cover it).
template <class D> class TPlacedDialog : public D {
public:
    using D::D;

protected:
    void showEvent(QShowEvent* event) override {
        D::showEvent(event);
        // A spontaneous show event comes from the window system, as when a minimised window is
        // restored; the dialog then stays where the user left it.
        if (!event->spontaneous()) detail::PlaceDialogWindow(*this);
    }
};

// The QPointer becomes null by itself when the parent window deletes the dialog, so this holder,
// which lives on the caller's stack, can tell afterwards. The destructor then deletes a null
// pointer, which does nothing.
template <class D> class TModalRun {
public:
    template <class... A>
    explicit TModalRun(A&&... args) : FDialog(new TPlacedDialog<D>(std::forward<A>(args)...)) {}
    ~TModalRun() { delete FDialog.data(); }
    // With two holders, the first to go would delete the dialog the other still uses.
    TModalRun(const TModalRun&) = delete;
    TModalRun& operator=(const TModalRun&) = delete;

    // Null once the dialog is gone; after Exec, use it only when Alive is true or the result was
    // Accepted.
    D* operator->() const { return FDialog.data(); }
    D& operator*() const { return *FDialog; }
    // The dialog's modal loop; Rejected when the dialog went during it.
    int Exec() {
        const int result = FDialog->exec();
        return FDialog ? result : QDialog::Rejected;
    }
    bool Alive() const { return !FDialog.isNull(); }

private:
    QPointer<D> FDialog;
};

// Builds the box from the Windows-style flags: the icon bits choose the icon, the type bits the
// buttons. The lists buttons and made run in parallel, so the button pressed is turned into its ID
// by its position in them, wherever Qt places it on the screen.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   unsigned flags) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    struct TButton {
        std::string Text;
        int Result;
        QMessageBox::ButtonRole Role;
    };
    const TMessageBoxWords& w = MessageBoxWords();
    // The program can replace the words for OK, Cancel, Yes and No; Abort, Retry and Ignore have
    // fixed labels below.
    const std::string ok = WordOr(w.OK, "OK"), cancel = WordOr(w.Cancel, "Cancel");
    const std::string yes = WordOr(w.Yes, "&Yes"), no = WordOr(w.No, "&No");
    std::vector<TButton> buttons;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{ok, IDOK, QMessageBox::AcceptRole},
                   {cancel, IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_ABORTRETRYIGNORE:
        // Abort has the reject role: as this box has no IDCANCEL, Qt takes the one button of that
        // role for Escape and the close box, just as it takes the No button of a yes/no box.
        buttons = {{"&Abort", IDABORT, QMessageBox::RejectRole},
                   {"&Retry", IDRETRY, QMessageBox::AcceptRole},
                   {"&Ignore", IDIGNORE, QMessageBox::AcceptRole}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{yes, IDYES, QMessageBox::YesRole},
                   {no, IDNO, QMessageBox::NoRole},
                   {cancel, IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNO:
        buttons = {{yes, IDYES, QMessageBox::YesRole}, {no, IDNO, QMessageBox::NoRole}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{"&Retry", IDRETRY, QMessageBox::AcceptRole},
                   {cancel, IDCANCEL, QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{ok, IDOK, QMessageBox::AcceptRole}};
        break;
    }
    // A box without a caption of its own carries the program's title.
    const std::string title = caption.empty() ? Application.Title() : caption;
    TModalRun<QMessageBox> box(icon, QtText(title), QtText(text), QMessageBox::NoButton, parent);
    detail::KeepAboveStayOnTopForms(*box);
    std::vector<QAbstractButton*> made;
    for (const TButton& b : buttons)
        made.push_back(box->addButton(QtText(b.Text), b.Role));
    // The first button of the type is the default, the same one that DefaultButtonResult names.
    box->setDefaultButton(static_cast<QPushButton*>(made.front()));
    // Escape and the close box: Cancel where there is one, else the only button.
    QAbstractButton* escape = made.size() == 1 ? made.front() : nullptr;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Result == IDCANCEL) escape = made[i];
    if (escape) box->setEscapeButton(escape);
    box.Exec();
    // Gone with its window: left without an answer.
    if (!box.Alive()) return UnansweredResult(flags);
    // Closed without a click (close box, Escape): the escape button's result.
    QAbstractButton* clicked = box->clickedButton() ? box->clickedButton() : escape;
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return buttons[i].Result;
    return DefaultButtonResult(flags);
}

// Lists directories and the files that the current filter entry's masks
// match, without regard to case. Sorting stays with the file system model
// (directories first).
class TMaskProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The masks are in place before invalidateFilter makes Qt ask filterAcceptsRow about the rows
    // again.
    void SetMasks(std::vector<std::string> masks) {
        FMasks = std::move(masks);
        invalidateFilter();
    }
    // The base class's sort is left out on purpose of order: the source model sorts, and the proxy
    // shows its rows in the order they have there.
    void sort(int column, Qt::SortOrder order) override {
        if (sourceModel()) sourceModel()->sort(column, order);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model) return true;
        QModelIndex index = model->index(row, 0, parent);
        // Directories pass whatever the masks are, otherwise the user could not walk down into
        // them to reach a matching file.
        if (model->isDir(index)) return true;
        return MatchesFileMasks(FromQtText(model->fileName(index)), FMasks);
    }

private:
    std::vector<std::string> FMasks;
};

// Qt's own file dialog with the Windows filter, the default extension and
// the option checks applied to the final names before it closes.
class TFileDialogWidget : public QFileDialog {
public:
    TFileDialogWidget(QWidget* parent, const TFileDialogRequest& request)
        : QFileDialog(parent), FRequest(request), FEntries(ParseFileFilter(request.Filter)) {
        bool save = request.Kind == TFileDialogKind::Save;
        // Must be Qt's own widget dialog: the proxy model, the child widgets looked up by name
        // below and the checks in accept have no hold on a native one.
        setOption(QFileDialog::DontUseNativeDialog);
        // The overwrite question is left to accept, which asks it as the request's
        // ofOverwritePrompt option says.
        setOption(QFileDialog::DontConfirmOverwrite);
        setOption(QFileDialog::HideNameFilterDetails);
        setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AnyFile is used for opening too: a name that does not exist must reach accept, where the
        // request's options decide about it.
        setFileMode(request.Options.Contains(ofAllowMultiSelect) && !save
                        ? QFileDialog::ExistingFiles
                        : QFileDialog::AnyFile);
        if (!request.Title.empty()) setWindowTitle(QtText(request.Title));

        FProxy = new TMaskProxy(this);
        setProxyModel(FProxy);
        // FIndex counts from 1, while FEntries and the combo box count from 0: the third entry is
        // FIndex 3, FEntries[2] and combo index 2.
        FIndex = ValidFilterIndex(request.FilterIndex, static_cast<int>(FEntries.size()));
        if (!FEntries.empty()) {
            // Qt filters nothing ("*"); the proxy applies the masks.
            QStringList names;
            // Qt reads the part in parentheses as the pattern, so each entry lets all names
            // through; HideNameFilterDetails keeps the (*) out of the list the user sees.
            for (const TFileFilterEntry& e : FEntries)
                names << QtText(e.Description) + " (*)";
            setNameFilters(names);
            FCombo = findChild<QComboBox*>("fileTypeCombo");
            if (FCombo) {
                // Set before the signal is connected, so SelectEntry does not run for it; the
                // masks of the first entry shown are set further down. Going by index keeps two
                // entries with equal descriptions apart.
                FCombo->setCurrentIndex(FIndex - 1);
                connect(FCombo, &QComboBox::currentIndexChanged, this,
                        [this](int i) { SelectEntry(i + 1); });
            } else {
                selectNameFilter(names[FIndex - 1]);
                connect(this, &QFileDialog::filterSelected, this,
                        [this, names](const QString& f) { SelectEntry(names.indexOf(f) + 1); });
            }
            FProxy->SetMasks(FEntries[FIndex - 1].Masks);
        }

        // The size, type and date columns as wide as what they show, the
        // name taking the rest: no date is cut to "17 Dec...:35".
        if (auto* view = findChild<QTreeView*>("treeView")) {
            QHeaderView* header = view->header();
            header->setStretchLastSection(false);
            for (int i = 1; i < header->count(); ++i)
                header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
        }

        TFileDialogStart start =
            FileDialogStart(request.FileName, request.InitialDir, FromQtText(QDir::currentPath()));
        // The directory comes first, then the name, so that the name is selected in the directory
        // it belongs to.
        setDirectory(QtText(start.Dir));
        if (!start.Name.empty()) selectFile(QtText(start.Name));
        ShowColumnsWhole();
    }

    // Stays empty until accept has passed all the files; FileDialog takes an empty list as
    // cancelled.
    std::vector<std::string> Chosen;
    // Without filter entries there was nothing to choose, and the caller's number goes back
    // unchanged.
    int FilterIndex() const { return FEntries.empty() ? FRequest.FilterIndex : FIndex; }

    // Runs when the user confirms. Each name is completed by ChosenFileName and judged by
    // CheckChosenFile; a refusal, or a question not answered with Yes, returns without closing, so
    // the user can choose again. When the second of three files is refused, the first is not kept
    // either, because Chosen is filled only after the loop.
    void accept() override {
        QStringList files = selectedFiles();
        // No name, or a directory: Qt's own handling (it opens the directory).
        if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        bool save = FRequest.Kind == TFileDialogKind::Save;
        const TOpenOptions& o = FRequest.Options;
        TFileCheckOptions checks;
        checks.ForSave = save;
        checks.PathMustExist = o.Contains(ofPathMustExist);
        // A file to be saved may be new, so ofFileMustExist has no say in a save dialog.
        checks.FileMustExist = o.Contains(ofFileMustExist) && !save;
        checks.CreatePrompt = o.Contains(ofCreatePrompt);
        checks.NoReadOnlyReturn = o.Contains(ofNoReadOnlyReturn);
        checks.OverwritePrompt = o.Contains(ofOverwritePrompt);
        std::string caption = FromQtText(windowTitle());
        std::vector<std::string> finals;
        for (const QString& file : files) {
            std::string name = ChosenFileName(FromQtText(file), FRequest.DefaultExt, save);
            TFileCheck check = CheckChosenFile(name, checks);
            if (check.Action == TFileCheck::Refuse) {
                ShowMessageBox(this, check.Message, caption, MB_OK | MB_ICONWARNING);
                return;
            }
            // If this dialog is deleted while the question runs, the box goes with it and the
            // answer is IDNO, so the method returns without touching its members again. Keep it
            // so: no member may be used on this way out.
            if (check.Action == TFileCheck::Ask &&
                ShowMessageBox(this, check.Message, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
                return;
            finals.push_back(name);
        }
        Chosen = std::move(finals);
        QDialog::accept(); // past QFileDialog's own checks, done above
    }

private:
    // The detail view's size, type and date columns as wide as what they
    // show, the name taking the rest; the dialog wide enough for all of
    // them on its screen.
    void ShowColumnsWhole() {
        auto* tree = findChild<QTreeView*>("treeView");
        if (!tree) return;
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        // A date of two-digit day, month, hour and minute, and a size and a
        // type of some length, set the width the other columns need.
        const QFontMetrics metrics(tree->font());
        const QString date = QLocale::system().toString(
            QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
        // On top of the sample texts, each of the three columns gets the width of eight letters M
        // as slack.
        const int others = metrics.horizontalAdvance(date + "9999.99 KiB" + "Folder") +
                           metrics.horizontalAdvance("MMMMMMMM") * 3;
        const int name = metrics.horizontalAdvance("M") * 24;
        // Everything around the list's viewport keeps its width, and the wanted columns are added
        // to it. With a width of 700, a viewport of 500, name 240 and others 460, wanted is 900. A
        // screen 1920 wide leaves room 1880 and the dialog grows to 900; one 800 wide stops it at
        // 760.
        const int wanted = width() - tree->viewport()->width() + name + others;
        const QScreen* screen = this->screen();
        const int room = screen ? screen->availableGeometry().width() - 40 : wanted;
        const int chosen = std::min(std::max(width(), wanted), room);
        // The dialog only grows: when the room is less than its present width, it is left alone.
        if (chosen > width()) resize(chosen, height());
    }

    void SelectEntry(int index) {
        // Also catches what the signals send when there is no entry: a combo index of -1, or a
        // filter name not found, arrives here as 0.
        if (index < 1 || index > static_cast<int>(FEntries.size())) return;
        FIndex = index;
        FProxy->SetMasks(FEntries[index - 1].Masks);
    }

    // Held by value, since accept and FilterIndex read it long after the constructor has ended.
    TFileDialogRequest FRequest;
    std::vector<TFileFilterEntry> FEntries;
    TMaskProxy* FProxy = nullptr;
    QComboBox* FCombo = nullptr;
    int FIndex = 0;
};

// The colours the font dialog's colour box offers, as the original did.
struct TNamedColor {
    const char* Name;
    TColor Color;
};
constexpr std::array<TNamedColor, 16> kFontColors{{
    {"Black", clBlack},
    {"Maroon", clMaroon},
    {"Green", clGreen},
    {"Olive", clOlive},
    {"Navy", clNavy},
    {"Purple", clPurple},
    {"Teal", clTeal},
    {"Gray", clGray},
    {"Silver", clSilver},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},
    {"White", clWhite},
}};

// ColorToRGB comes first because a TColor may stand for a system colour, whose bits are not red,
// green and blue parts.
QColor ToQColor(TColor color) {
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

// Adds a colour box to the font dialog's effects group; nullptr when the
// dialog has no such group.
QComboBox* AddFontColorBox(QFontDialog& dialog, TColor color) {
    // The group is known by its content, a check box inside it and a layout; when several fit, the
    // last one is taken.
    QGroupBox* effects = nullptr;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box->findChild<QCheckBox*>() && box->layout()) effects = box;
    if (!effects) return nullptr;
    auto* combo = new QComboBox(effects);
    combo->setObjectName("kardenoFontColor");
    TColor rgb = ColorToRGB(color);
    int current = -1;
    for (const TNamedColor& c : kFontColors) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(c.Color));
        // The TColor travels as the item's data, and FontDialog reads it back from the chosen
        // item; the name is for display only.
        combo->addItem(QIcon(swatch), c.Name, QVariant(static_cast<int>(c.Color)));
        if (c.Color == rgb) current = combo->count() - 1;
    }
    // A colour outside the list gets an entry of its own, which holds the value as passed and not
    // its RGB, so confirming without a change gives the same value back. RGB(1, 2, 3), for one,
    // matches no entry and becomes Custom.
    if (current < 0) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(color));
        combo->addItem(QIcon(swatch), "Custom", QVariant(static_cast<int>(color)));
        current = combo->count() - 1;
    }
    combo->setCurrentIndex(current);
    effects->layout()->addWidget(combo);
    return combo;
}

// Without a display, and once the program is asked to close, no dialog
// shows: each is taken as closed unanswered.
bool NoDialogShows() {
    return Application.DisplayLost() || Application.CloseRequested();
}

// The methods with a reference argument write to it only after the dialog returned Accepted, so
// the caller's value is unchanged on the other ways out. A new method here needs the NoDialogShows
// check first, or it would open a dialog while the program is closing.
class TQtDialogService : public TDialogService {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (NoDialogShows()) return UnansweredResult(flags);
        return ShowMessageBox(DialogParent(), text, caption, flags);
    }

    void MessageBeep(unsigned) override {
        // A requested close does not silence the beep; only a lost display does.
        if (!Application.DisplayLost()) QApplication::beep();
    }

    std::optional<TFileDialogResult> FileDialog(const TFileDialogRequest& request) override {
        if (NoDialogShows()) return std::nullopt;
        TModalRun<TFileDialogWidget> dialog(DialogParent(), request);
        detail::KeepAboveStayOnTopForms(*dialog);
        // The order of the two tests matters: for a dialog deleted in its loop Exec gives
        // Rejected, and the second test, which would go through a null pointer, is not reached.
        if (dialog.Exec() != QDialog::Accepted || dialog->Chosen.empty()) return std::nullopt;
        return TFileDialogResult{dialog->Chosen, dialog->FilterIndex()};
    }

    bool FontDialog(TFontChoice& font, TFontDialogOptions options) override {
        if (NoDialogShows()) return false;
        std::string family = MapFontName(font.Name);
        QFont initial(QtText(family));
        // A size of zero or below leaves the dialog at Qt's default size.
        if (font.Size > 0) initial.setPointSize(font.Size);
        initial.setBold(font.Style.Contains(fsBold));
        initial.setItalic(font.Style.Contains(fsItalic));
        initial.setUnderline(font.Style.Contains(fsUnderline));
        initial.setStrikeOut(font.Style.Contains(fsStrikeOut));
        TModalRun<QFontDialog> run(initial, DialogParent());
        // The reference is good only while the dialog lives. Past Exec it is used after Accepted
        // alone, which Exec does not return for a deleted dialog; the same holds for colors, a
        // child of the dialog.
        QFontDialog& dialog = *run;
        detail::KeepAboveStayOnTopForms(dialog);
        QFontDialog::FontDialogOptions qOptions = QFontDialog::DontUseNativeDialog;
        if (options.Contains(fdFixedPitchOnly)) qOptions |= QFontDialog::MonospacedFonts;
        // Qt has no option for TrueType fonts alone, so both requests list the scalable ones.
        if (options.Contains(fdScalableOnly) || options.Contains(fdTrueTypeOnly))
            qOptions |= QFontDialog::ScalableFonts;
        dialog.setOptions(qOptions);
        dialog.setWindowTitle("Font");
        // Null when the effects were not asked for or no group was found to hold the box;
        // font.Color then keeps its value.
        QComboBox* colors =
            options.Contains(fdEffects) ? AddFontColorBox(dialog, font.Color) : nullptr;
        if (run.Exec() != QDialog::Accepted) return false;
        QFont chosen = dialog.selectedFont();
        std::string chosenFamily = FromQtText(chosen.family());
        // A mapped name the user left alone stays as the program wrote it.
        if (!SameText(chosenFamily, family)) font.Name = chosenFamily;
        // pointSize is -1 for a font sized in pixels; the size passed in then stays.
        if (chosen.pointSize() > 0) font.Size = chosen.pointSize();
        // Built up from an empty set, so that a style the user switched off is gone from the
        // result.
        TFontStyles style;
        if (chosen.bold()) style.Include(fsBold);
        if (chosen.italic()) style.Include(fsItalic);
        if (chosen.underline()) style.Include(fsUnderline);
        if (chosen.strikeOut()) style.Include(fsStrikeOut);
        font.Style = style;
        if (colors) font.Color = static_cast<TColor>(colors->currentData().toInt());
        return true;
    }

    bool ColorDialog(TColor& color, TColorDialogOptions) override {
        if (NoDialogShows()) return false;
        TModalRun<QColorDialog> dialog(ToQColor(color), DialogParent());
        detail::KeepAboveStayOnTopForms(*dialog);
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        dialog->setWindowTitle("Color");
        if (dialog.Exec() != QDialog::Accepted) return false;
        color = FromQColor(dialog->selectedColor());
        return true;
    }

    bool PrinterSetupDialog(TPrinterSetupChoice& choice) override {
        if (NoDialogShows()) return false;
        // The widgets made here are children of the dialog, directly or through a group box, and
        // are deleted with it. They may therefore be read after Exec only when it returned
        // Accepted.
        TModalRun<QDialog> run(DialogParent());
        QDialog& dialog = *run;
        detail::KeepAboveStayOnTopForms(dialog);
        dialog.setWindowTitle("Print Setup");
        auto* layout = new QVBoxLayout(&dialog);
        auto* printerBox = new QGroupBox("Printer", &dialog);
        auto* form = new QFormLayout(printerBox);
        auto* printers = new QComboBox(printerBox);
        printers->setObjectName("printers");
        for (const std::string& entry : choice.Printers)
            printers->addItem(QtText(entry));
        // An index out of range, such as -1, is not set; the combo box then shows its first entry,
        // if it has one.
        if (choice.PrinterIndex >= 0 && choice.PrinterIndex < printers->count())
            printers->setCurrentIndex(choice.PrinterIndex);
        form->addRow("&Name:", printers);
        layout->addWidget(printerBox);
        auto* orientationBox = new QGroupBox("Orientation", &dialog);
        auto* orientationLayout = new QVBoxLayout(orientationBox);
        auto* portrait = new QRadioButton("P&ortrait", orientationBox);
        auto* landscape = new QRadioButton("&Landscape", orientationBox);
        landscape->setObjectName("landscape");
        // Radio buttons with the same parent exclude each other, so checking one of them is
        // enough, and one isChecked gives the answer at the end.
        orientationLayout->addWidget(portrait);
        orientationLayout->addWidget(landscape);
        (choice.Landscape ? landscape : portrait)->setChecked(true);
        layout->addWidget(orientationBox);
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton("OK", QDialogButtonBox::AcceptRole);
        buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
        // The button box signals by role, not by button; without these two links neither button
        // would end the modal loop.
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (run.Exec() != QDialog::Accepted) return false;
        // The entries were added in the order of choice.Printers, so the combo index is also the
        // index into that list; it is -1 when the list is empty.
        choice.PrinterIndex = printers->currentIndex();
        choice.Landscape = landscape->isChecked();
        return true;
    }
};

TQtDialogService g_qtService;
// Starts at the Qt service and is never null, so DialogService can hand out a reference without a
// test.
TDialogService* g_service = &g_qtService;

} // namespace

TDialogService& DialogService() {
    return *g_service;
}
void SetDialogService(TDialogService* service) {
    // Null brings the Qt service back. The service is not owned: the caller keeps it alive until
    // another one is set.
    g_service = service ? service : &g_qtService;
}

int DefaultButtonResult(unsigned flags) {
    // Gives the first button of each type. The recording service returns it when no answer is
    // queued, and ShowMessageBox ends with it when no button can be matched.
    switch (flags & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

// ------------------------------------------------------------ message boxes

unsigned MessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons) {
    // The set came by value, so leaving out Help does not reach the caller. What remains must
    // equal one of the six sets that a message box knows: mbYesNo together with mbHelp becomes
    // MB_YESNO, and a set that matches none of them throws.
    buttons.Exclude(mbHelp);
    unsigned flags = 0;
    if (buttons == TMsgDlgButtons{mbOK})
        flags = MB_OK;
    else if (buttons == mbOKCancel)
        flags = MB_OKCANCEL;
    else if (buttons == mbYesNo)
        flags = MB_YESNO;
    else if (buttons == mbYesNoCancel)
        flags = MB_YESNOCANCEL;
    else if (buttons == mbAbortRetryIgnore)
        flags = MB_ABORTRETRYIGNORE;
    else if (buttons == mbRetryCancel)
        flags = MB_RETRYCANCEL;
    else
        throw EInvalidOperation("MessageDlg: no message box has this set of buttons");
    switch (type) {
    case mtWarning:
        return flags | MB_ICONWARNING;
    case mtError:
        return flags | MB_ICONERROR;
    case mtInformation:
        return flags | MB_ICONINFORMATION;
    case mtConfirmation:
        return flags | MB_ICONQUESTION;
    case mtCustom:
        break;
    }
    return flags;
}

// A warning is headed by the program's own word for it, or by Warning when that word is empty. A
// custom type has no such word and carries the program's title.
std::string MessageDlgCaption(TMsgDlgType type) {
    const TMessageBoxWords& w = Words();
    switch (type) {
    case mtWarning:
        return WordOr(w.Warning, "Warning");
    case mtError:
        return WordOr(w.Error, "Error");
    case mtInformation:
        return WordOr(w.Information, "Information");
    case mtConfirmation:
        return WordOr(w.Confirm, "Confirm");
    case mtCustom:
        break;
    }
    return Application.Title();
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    // The flags are worked out before the service is called, so an unsupported set of buttons
    // throws with no box shown or recorded.
    unsigned flags = MessageDlgFlags(type, buttons);
    return DialogService().MessageBox(msg, MessageDlgCaption(type), flags);
}

void ShowMessage(const std::string& msg) {
    DialogService().MessageBox(msg, Application.Title(), MB_OK);
}

void MessageBeep(unsigned type) {
    DialogService().MessageBeep(type);
}

void Beep() {
    DialogService().MessageBeep(0);
}

// ------------------------------------------------------------ recording fake

std::vector<TRecordingDialogService::TCall> TRecordingDialogService::CallsOf(TKind kind) const {
    std::vector<TCall> calls;
    for (const TCall& call : Calls)
        if (call.Kind == kind) calls.push_back(call);
    return calls;
}

int TRecordingDialogService::MessageBox(const std::string& text, const std::string& caption,
                                        unsigned flags) {
    // A box is kept twice: in Boxes among the message boxes alone, and in Calls, where its place
    // among the other dialogs and the beeps can be seen.
    Boxes.push_back(TBoxCall{text, caption, flags});
    TCall call;
    call.Kind = kMessageBox;
    call.Caption = caption;
    call.Text = text;
    call.Flags = flags;
    Calls.push_back(std::move(call));
    if (Answers.empty()) return DefaultButtonResult(flags);
    // Answers are used in the order they were queued and are not compared with the flags, so queue
    // only IDs that the box in question could give.
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TRecordingDialogService::MessageBeep(unsigned type) {
    Beeps.push_back(type);
    TCall call;
    call.Kind = kBeep;
    call.Flags = type;
    Calls.push_back(std::move(call));
}

namespace {
// The next scripted answer into out; false for Cancel or none.
template <class T> bool TakeAnswer(std::deque<std::optional<T>>& queue, T& out) {
    // An empty queue and a queued nullopt both mean cancelled, but the nullopt is used up. With a
    // nullopt and then a value queued, the first call returns false and the second gives the
    // value. On false, out is left as it was.
    if (queue.empty()) return false;
    bool given = queue.front().has_value();
    if (given) out = *queue.front();
    queue.pop_front();
    return given;
}
} // namespace

std::optional<TFileDialogResult>
TRecordingDialogService::FileDialog(const TFileDialogRequest& request) {
    TCall call;
    call.Kind = request.Kind == TFileDialogKind::Save ? kSaveFile : kOpenFile;
    call.Caption = request.Title;
    call.Flags = request.Options.Bits();
    call.File = request;
    // Recorded before the answer is taken, so that a cancelled dialog is in Calls too.
    Calls.push_back(std::move(call));
    TFileDialogResult result;
    if (!TakeAnswer(FileAnswers, result)) return std::nullopt;
    return result;
}

bool TRecordingDialogService::FontDialog(TFontChoice& font, TFontDialogOptions options) {
    TCall call;
    call.Kind = kFont;
    call.Flags = options.Bits();
    // Records the font as it came in; TakeAnswer may overwrite the argument afterwards.
    call.Font = font;
    Calls.push_back(std::move(call));
    return TakeAnswer(FontAnswers, font);
}

bool TRecordingDialogService::ColorDialog(TColor& color, TColorDialogOptions options) {
    TCall call;
    call.Kind = kColor;
    call.Flags = options.Bits();
    call.Color = color;
    Calls.push_back(std::move(call));
    return TakeAnswer(ColorAnswers, color);
}

bool TRecordingDialogService::PrinterSetupDialog(TPrinterSetupChoice& choice) {
    TCall call;
    call.Kind = kPrinterSetup;
    call.Setup = choice;
    Calls.push_back(std::move(call));
    // The scripted answer holds only the index and the orientation; the printer list in choice
    // stays as the caller filled it.
    TPrinterAnswer answer;
    if (!TakeAnswer(PrinterAnswers, answer)) return false;
    choice.PrinterIndex = answer.PrinterIndex;
    choice.Landscape = answer.Landscape;
    return true;
}

void TRecordingDialogService::Clear() {
    // Drops the unused answers along with the records, so that none of them reaches a later
    // dialog.
    Calls.clear();
    Boxes.clear();
    Beeps.clear();
    Answers.clear();
    FileAnswers.clear();
    FontAnswers.clear();
    ColorAnswers.clear();
    PrinterAnswers.clear();
}

// ---------------------------------------------------------------- components

TOpenDialog::TOpenDialog(TComponent* AOwner) : TOpenDialog(AOwner, TFileDialogKind::Open) {}

TOpenDialog::TOpenDialog(TComponent* AOwner, TFileDialogKind kind)
    : TComponent(AOwner), FKind(kind), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// Copies the properties into a request and, on success, the result back into them. When the dialog
// is cancelled or gives no names, nothing changes, not even the list in FFiles.
bool TOpenDialog::Execute() {
    TFileDialogRequest request;
    request.Kind = FKind;
    request.Title = Title;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.FileName = FileName;
    request.DefaultExt = DefaultExt;
    request.Options = Options;
    std::optional<TFileDialogResult> result = DialogService().FileDialog(request);
    if (!result || result->FileNames.empty()) return false;
    bool save = FKind == TFileDialogKind::Save;
    FFiles->Clear();
    // The Qt service has already completed the names in its accept, but another service, such as
    // the recording one, may return them bare, so the default extension is applied here as well.
    for (const std::string& name : result->FileNames)
        FFiles->Add(ChosenFileName(name, DefaultExt, save));
    FileName = FFiles->Strings(0);
    FilterIndex = result->FilterIndex;
    std::string_view wanted = DefaultExt;
    // Both extensions are compared without their dot and without regard to case: DefaultExt .txt
    // and a FileName ending in .TXT count as the same, while .doc sets ofExtensionDifferent. The
    // option is set or cleared on each success, so it does not linger from an earlier run; without
    // a DefaultExt it is cleared.
    if (!wanted.empty() && wanted.front() == '.') wanted.remove_prefix(1);
    std::string ext = ExtractFileExt(FileName);
    if (!ext.empty()) ext.erase(0, 1);
    if (!wanted.empty() && !SameText(ext, wanted))
        Options.Include(ofExtensionDifferent);
    else
        Options.Exclude(ofExtensionDifferent);
    return true;
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner, TFileDialogKind::Save) {}

TFontDialog::TFontDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

void TFontDialog::SetFont(const TFont& font) {
    // FFont remains the same object for the life of the dialog; only its values are taken from the
    // font passed in.
    FFont->Assign(font);
}

bool TFontDialog::Execute() {
    TFontChoice choice{FFont->Name(), FFont->Size(), FFont->Style(), FFont->Color()};
    if (!DialogService().FontDialog(choice, Options)) return false;
    // Built apart, so that the font reports one change.
    TFont chosen;
    chosen.SetPixelsPerInch(FFont->PixelsPerInch());
    // Starts with the values of FFont, so that what the dialog does not offer is kept, and then
    // takes the four choices on top.
    chosen.Assign(*FFont);
    chosen.SetName(choice.Name);
    // A size that the dialog did not give, or that equals the present one, is not set again.
    if (choice.Size > 0 && choice.Size != chosen.Size()) chosen.SetSize(choice.Size);
    chosen.SetStyle(choice.Style);
    chosen.SetColor(choice.Color);
    FFont->Assign(chosen);
    return true;
}

bool TColorDialog::Execute() {
    // The service works on a local value, so Color only ever receives a confirmed choice.
    TColor chosen = Color;
    if (!DialogService().ColorDialog(chosen, Options)) return false;
    Color = chosen;
    return true;
}

bool TPrinterSetupDialog::Execute() {
    TPrinter* printer = Printer();
    TPrinterSetupChoice choice;
    // The entries are handed over in the printer's own order, since the answer comes back as an
    // index into them.
    const TStrings* entries = printer->Printers();
    for (int i = 0; i < entries->Count(); ++i)
        choice.Printers.push_back(entries->Strings(i));
    choice.PrinterIndex = printer->PrinterIndex();
    choice.Landscape = printer->Orientation() == poLandscape;
    if (!DialogService().PrinterSetupDialog(choice)) return false;
    if (choice.PrinterIndex != printer->PrinterIndex())
        printer->SetPrinterIndex(choice.PrinterIndex);
    TPrinterOrientation orientation = choice.Landscape ? poLandscape : poPortrait;
    // The orientation is read after the printer was switched, so the comparison is with the state
    // that holds for the new printer. Both setters run only when their value really differs.
    if (orientation != printer->Orientation()) printer->SetOrientation(orientation);
    return true;
}

} // namespace kardeno
