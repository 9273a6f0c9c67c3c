/*
 * Applies a chosen source, a chosen output path and the edit-unlocking box to the settings record,
 * leaving the widgets to the caller. A source is probed before anything else is set, so a failed
 * probe leaves the record as it was. For the box, modifyAllowed comes first, and applyModify then
 * acts on its new state.
 */
#include "core/source_choice.h"

#include "core/output_form.h"
#include "core/source_settings.h"
#include "source/source_capture.h"

std::string derivedOutputPath(const std::string& sourcePath) { return sourcePath + ".bin"; }

std::string outputTypeOf(const std::string& path) {
    // Cutting the folders off first keeps a dot in a folder's name from counting: "/a.b/out" gives
    // "", not "b/out".
    const std::size_t nameStart = path.find_last_of('/');
    const std::string_view name =
        std::string_view(path).substr(nameStart == std::string::npos ? 0 : nameStart + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "";
    return std::string(name.substr(dot + 1));
}

bool chooseSourcePath(WindowSettings& s, const std::string& path, cv::Mat* firstImage) {
    if (!probeSource(path, true, s, firstImage)) return false;
    s.sourcePath = path;
    // Derived once only: a later source keeps the output, even one derived
    // from an earlier source.
    if (s.outputPath.empty()) {
        s.outputPath = derivedOutputPath(path);
        s.outputType = "bin";
    }
    s.sourcePreviewEnabled = true;
    s.startEnabled = true;
    return true;
}

void chooseOutputPath(WindowSettings& s, const std::string& path) {
    s.outputPath = path;
    s.outputType = outputTypeFor(std::nullopt, path);
    s.outputPreviewEnabled = true;
}

bool modifyAllowed(WindowSettings& s) {
    if (sourceOpens(s.sourcePath)) return true;
    s.cropEnabled = false;
    return false;
}

bool applyModify(WindowSettings& s, cv::Mat* firstImage) {
    s.rangeEditsEnabled = s.cropEnabled;
    // Unlocking keeps the current values; only locking probes again.
    if (s.cropEnabled) return false;
    return probeSource(s.sourcePath, true, s, firstImage);
}
