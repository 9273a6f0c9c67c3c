/*
 * Makes a test clip and drives the window through its replaceable hooks and real controls. The run
 * helpers swap the window's runEntry, so they have to be called before the start button is
 * pressed, while the file helper answers the choosers and then clicks the buttons that ask them.
 */
#include "tests/ui/ui_test_util.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "core/pipeline.h"

namespace uitest {

bool writeClip(const std::string& path, int count, double fps, int width, int height) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                           cv::Size(width, height));
    if (!writer.isOpened()) return false;
    for (int i = 0; i < count; ++i) {
        cv::Mat frame(height, width, CV_8UC3, cv::Scalar(30, 30, 30));
        // At width 160, frame 8 gives 8 + 56 % 53 = 11. A width below 3 would divide by zero.
        const int barWidth = 8 + (i * 7) % (width / 3);
        const int left = (i * 13) % (width - barWidth);
        cv::rectangle(frame, cv::Rect(left, height / 4, barWidth, height / 2),
                      cv::Scalar(230, 230, 230), cv::FILLED);
        writer.write(frame);
    }
    return true;
}

void useQuickRuns(MainWindow& dlg) {
    dlg.runEntry = [](ConvertJob& job) { return decodeThread(job, RunTiming{20}); };
}

void useHeldRuns(MainWindow& dlg) {
    dlg.runEntry = [](ConvertJob& job) {
        job.setFlag(job.paused, true);
        return decodeThread(job, RunTiming{20});
    };
}

void chooseFiles(MainWindow& dlg, const QString& source, const QString& output) {
    dlg.chooseSourceFile = [source] { return source; };
    dlg.chooseOutputFile = [output] { return output; };
    button(dlg, "sourceOpenButton")->click();
    if (!output.isEmpty()) button(dlg, "outputOpenButton")->click();
}

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // Selected first so that insert replaces the old text instead of adding to it.
    edit->selectAll();
    edit->insert(text);
}

}  // namespace uitest
