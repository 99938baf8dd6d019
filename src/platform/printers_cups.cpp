// The print spooler of the system's CUPS: its queues, the paper of a queue
// (from Qt's print support, which reads the queue's PPD), job submission and
// job states.
#include "platform/printers.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cstdlib>

namespace kardeno {

namespace {

// A switch without a default: a value outside the seven listed states falls through to the last
// return.
TPrintJobState JobState(ipp_jstate_t state) {
    switch (state) {
    case IPP_JSTATE_PENDING:
        return jsPending;
    case IPP_JSTATE_HELD:
        return jsHeld;
    case IPP_JSTATE_PROCESSING:
        return jsProcessing;
    case IPP_JSTATE_STOPPED:
        return jsStopped;
    case IPP_JSTATE_CANCELED:
        return jsCanceled;
    case IPP_JSTATE_ABORTED:
        return jsAborted;
    case IPP_JSTATE_COMPLETED:
        return jsCompleted;
    }
    // Reached only for a state outside the list; such a job counts as pending, so a caller waiting
    // for the end goes on waiting.
    return jsPending;
}

// CUPS keeps the text of its last error, so this must run right after the failed call, before
// another request replaces it.
std::string LastCupsError() {
    const char* text = cupsLastErrorString();
    return text && *text ? text : "unknown error";
}

// Keeps no state of its own: each call asks the default CUPS server afresh, except for Paper,
// which goes through Qt.
class TCupsSpooler : public TPrintSpooler {
public:
    std::vector<TPrinterDestination> Destinations() override {
        std::vector<TPrinterDestination> result;
        cups_dest_t* dests = nullptr;
        int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i) {
            const cups_dest_t& d = dests[i];
            if (d.instance) continue; // option sets of a queue, not queues
            TPrinterDestination dest;
            dest.Name = d.name;
            // cupsGetOption gives null for an option the queue lacks; the field then keeps its
            // default.
            if (const char* uri = cupsGetOption("device-uri", d.num_options, d.options))
                dest.DeviceUri = uri;
            dest.IsDefault = d.is_default != 0;
            // The option is a bit field written as decimal text: "12" is 8 + 4, and the 8 is the
            // colour bit.
            if (const char* type = cupsGetOption("printer-type", d.num_options, d.options))
                dest.Colour = (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_COLOR) != 0;
            result.push_back(dest);
        }
        // Frees the strings too, so this must come after they have been copied into result.
        cupsFreeDests(count, dests);
        return result;
    }

    TPrinterPaper Paper(const std::string& name) override {
        TPrinterPaper paper;
        QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
        // An unknown queue is no error here: the caller gets a default-made TPrinterPaper.
        if (info.isNull()) return paper;
        QPrinter printer(info, QPrinter::HighResolution);
        QPageLayout layout = printer.pageLayout();
        // The page size is stated for the upright sheet, so the layout is set upright before the
        // margins are read.
        layout.setOrientation(QPageLayout::Portrait);
        QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
        QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        paper.WidthMm = size.width();
        paper.HeightMm = size.height();
        paper.LeftMm = margins.left();
        paper.TopMm = margins.top();
        paper.RightMm = margins.right();
        paper.BottomMm = margins.bottom();
        paper.Dpi = printer.resolution();
        return paper;
    }

    int Submit(const std::string& name, const std::string& pdfFile,
               const std::string& title) override {
        // The 0 and nullptr mean that no job options are sent. CUPS returns 0 on failure and
        // otherwise the job's id, the same id that Jobs lists.
        int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), pdfFile.c_str(), title.c_str(), 0,
                                nullptr);
        if (id <= 0) throw EPrinter("The printer " + name + " refused the job: " + LastCupsError());
        return id;
    }

    std::vector<TPrintJobStatus> Jobs(const std::string& name) override {
        cups_job_t* jobs = nullptr;
        // The 1 limits the list to the current user's jobs; CUPS_WHICHJOBS_ALL adds the finished
        // ones, so a completed or aborted job can still be found.
        int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 1, CUPS_WHICHJOBS_ALL);
        if (count < 0)
            throw EPrinter("The jobs of printer " + name + " cannot be read: " + LastCupsError());
        std::vector<TPrintJobStatus> result;
        for (int i = 0; i < count; ++i)
            result.push_back({jobs[i].id, JobState(jobs[i].state)});
        cupsFreeJobs(count, jobs);
        return result;
    }
};

} // namespace

std::unique_ptr<TPrintSpooler> NewCupsSpooler() {
    return std::make_unique<TCupsSpooler>();
}

} // namespace kardeno
