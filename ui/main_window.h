#pragma once
// The main window: every setting of a conversion, the two preview panes, the
// run buttons, progress bar and status line. It keeps its settings in one
// WindowSettings record, moves them between record and widgets with
// readControls / writeControls, and is the RunObserver through which a run
// reaches it: calls from the run's threads are carried onto the GUI thread.
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <vector>

#include "core/convert_job.h"
#include "core/pane_images.h"
#include "core/platform/shared_value.h"
#include "core/run_observer.h"
#include "core/platform/worker_thread.h"
#include "core/settings_file.h"
#include "core/window_settings.h"
#include "ui/control_id.h"

class QAbstractButton;
class QAccessibleEvent;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
struct PanelPreset;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class CPicture;
class CLooksDlg;
class CPanelDlg;
class CRulesDlg;
class PaneFrame;

// The folders the window's file choosers last chose in; each chooser opens there.
struct DialogFolders {
    QString source, output, settings;
};

// What the user answers when a conversion would replace a file this window
// has not written since it started.
enum class OverwriteAnswer { Replace, Append, Cancel };

// The window's words for why a run failed (a Chinese source text).
const char* failureText(RunFailure failure);

// The window's words for a refused settings file.
QString settingsRefusalMessage(const SettingsFileOutcome& outcome);

class MainWindow : public QDialog, public RunObserver {
    Q_OBJECT
public:
    explicit MainWindow(ConvertJob& job, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams for the tests; the defaults show Qt's dialogs or run the pipeline.
    std::function<void(const QString& text, QMessageBox::Icon icon)> showMessage;
    std::function<QString()> chooseSourceFile;      // empty when cancelled
    std::function<QString()> chooseOutputFile;      // empty when cancelled
    std::function<QString()> chooseSettingsToSave;  // "保存设置"; empty when cancelled
    std::function<QString()> chooseSettingsToLoad;  // "载入设置"; empty when cancelled
    std::function<int(CRulesDlg&)> openRules;       // runs the rules dialog, gives its result
    std::function<int(CLooksDlg&)> openLooks;       // runs the looks dialog, gives its result
    std::function<int(CPanelDlg&)> openPanel;       // runs the panel settings dialog
    std::function<void(QDialog&)> openHelp;         // runs a help dialog (the rule code's)
    std::function<void(ConvertJob&)> runEntry;       // the decode thread's body
    // Asked before a conversion over an existing file the window has not
    // written since it started; append says the run would add to it.
    std::function<OverwriteAnswer(const QString& path, bool append)> askOverwrite;
    // Told each change of the status line that a screen reader is told of, with
    // the event as sent (only a platform with a reader attached delivers it).
    std::function<void(QAccessibleEvent& event)> statusAnnounced;
    // How long typed levels and times wait before they settle (timers 1 and 2).
    int settleIntervalMs = 1000;

    // Controls into the record; false when a number field did not read (its
    // message shown, focus and selection on it, it and the fields after it
    // unchanged). Notifications of the controls are ignored meanwhile.
    bool readControls();
    // The record into the controls; a text is replaced only when it differs.
    void writeControls();

    WindowSettings& settings() { return settings_; }
    PaneImages& panes() { return panes_; }
    ConvertJob& job() { return job_; }
    const QString& versionText() const { return versionText_; }
    DialogFolders& folders() { return folders_; }
    QWidget* control(DlgItem id) const;
    QAction* aboutAction() const { return aboutAction_; }
    QAction* looksAction() const { return looksAction_; }
    QAction* panelAction() const { return panelAction_; }
    // Whether the panel lights a 1 bit (an OLED) or darkens it (an LCD): the
    // result pane is drawn so. A preset chosen in the panel dialog sets it.
    bool panelOneLit() const { return panelOneLit_; }
    void setPanelOneLit(bool lit);
    QMenuBar* menuBar() const { return menuBar_; }
    // The entries of the context menu, each of them in the menu bar too.
    QList<QAction*> contextActions() const;
    QAction* ruleHelpAction() const { return ruleHelpAction_; }
    QAction* gridAction() const { return gridAction_; }
    QSlider* stillSlider() const { return stillSlider_; }
    QAction* paneStillAction() const { return paneStillAction_; }
    // The last ten sources opened, the latest first; kept between starts.
    const QStringList& recentSources() const { return recentSources_; }
    void setRecentSources(const QStringList& paths);
    // A file dropped onto the window: a settings file is loaded, anything
    // else opened as the source. False when it was not taken.
    bool takeDroppedFile(const QString& path);
    bool progressTimerActive() const { return progressTimer_.isActive(); }
    bool playbackActive() const { return playbackTimer_.isActive(); }
    // A run is active from Start or Preview until its thread has ended.
    bool runActive() const;

    // Handlers (GUI thread).
    void onStart();
    void onPauseStep();
    void onStop();
    void onPreview();
    void onOutputPreview();
    void showNextPlaybackFrame();
    // Ends a playback; false when none was going.
    bool stopPlayback();
    void refreshProgress();
    void chooseSource();
    // What "打开" does once a file is chosen; also the file named at launch.
    void openSource(const QString& path);
    void chooseOutput();
    // What "打开" for the output does once a file is chosen; also a file
    // dropped onto the output field.
    void takeOutputPath(const QString& path);
    void saveSettingsFile();
    void loadSettingsFile();
    // A settings file into the window, as "载入设置" takes it but without its
    // chooser and messages (a source that does not open, and an output the
    // file may not replace, still say so).
    // ownFile: the window's own kept settings, whose output is the user's.
    SettingsFileOutcome loadSettingsFrom(const QString& path, bool ownFile = false);
    // The window's settings into path, silently: the settings kept between starts.
    void saveLastSettings(const QString& path);
    void toggleModify();
    void onRules();
    void onLooks();
    void showAboutBox();
    void showPanelSettings();
    // A preset's rule, invert, size and look, as the panel dialog sets them;
    // controlsRead when the caller has read the controls already.
    void applyPreset(const PanelPreset* preset, bool controlsRead);
    void chooseAlgorithm(BinariseAlgorithm algorithm);
    // Draws both panes now.
    void paintPanes();
    // Binarises the source pane into the result pane with the selected
    // algorithm (without "反相", which only a run applies) and repaints. With
    // "修改" checked, the crop of the source's first frame is binarised instead,
    // placed at the output size as a run places it.
    void rebinariseStill();
    // A drag on the source pane while idle: taken at once when "修改" is checked
    // and a source is open; false when it was left waiting for the next run.
    bool takeIdleDrag();

    // RunObserver: any thread.
    void runStarted(const RunStart& start) override;
    bool panesDue() override;
    void frameHandled(const RunProgress& progress, bool panesChanged) override;
    void runPaused() override;
    void runStepped() override;
    void runContinued() override;
    void runFailed(RunFailure failure) override;
    void runEnded() override;

protected:
    // The close box, Alt+F4 and Ctrl+Q arrive here: a run only stops, an
    // idle window closes.
    void reject() override;
    // Escape stops a run or a playback and never closes the window, which
    // would end the program at one key.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void createMenuActions();
    // The panes' images follow the panes' sizes (idle only).
    void panesResized();
    void createMenus(QMenuBar* bar);
    void fillRecentMenu();
    void rememberSource(const QString& path);
    // Tooltips and accessible names and descriptions (main_window_help.cpp).
    void describeControls();
    void describeGrayLevel();
    void connectControls();
    void initDialog();
    void loadStartupPicture();

    // Runs fn on the GUI thread: at once when already there, else queued, or
    // blocking until it has run when wait is set.
    void onGuiThread(std::function<void()> fn, bool wait);
    // The paint a conversion skipped to keep to the screen's refresh, if any.
    void paintOwedPanes();
    // True while readControls / writeControls run, when notifications are ignored.
    bool muted() const { return exchanging_ > 0; }

    void enable(DlgItem id, bool on);
    void enableSourceGroup(bool on);
    void enableModifyGroup(bool on);
    void enableOutputGroup(bool on);
    void startRun();
    void reapRunThread();
    void finishRunBeforeClosing();
    bool refuseBySettings();
    // False when the user cancels a run over a file this window has not written.
    bool confirmOverwrite();

    // Settings editing.
    void algorithmClicked();
    void sliderChanged(DlgItem slider);
    void levelTextChanged();
    void settleLevelsNow();
    void rangeEditChanged();
    void settleRangeNow();
    void outputEditChanged();
    void fitBoxToggled(DlgItem box);
    void previewBoxClicked();
    void rulesClosed(bool accepted, const OutputParams& params);
    void looksClosed(const WindowSettings& looks);
    void rebuildRuleCode();
    void fillOrRebinarise();
    void applySliderState();
    void showPaneImage(const cv::Mat& firstImage);
    // The still slider's range follows the time range; idle only.
    void updateStillSlider();
    // The frame the still slider points at, into both panes.
    void takeStillFrame();
    // The result pane's panel colours, frame area and caption, for what it holds now.
    void updatePanelLook();

    void applyProgress();
    // The status line's text, announced to a screen reader when it changes.
    void showStatus(const QString& text);
    // The status line once the run shown has ended.
    QString endOfRunText(bool stopAsked) const;
    void setStartCaption(const char* caption);

    ConvertJob& job_;
    WindowSettings settings_;
    PaneImages panes_;
    QString versionText_;
    DialogFolders folders_;
    int exchanging_ = 0;
    bool shownOnce_ = false;

    cv::Mat sourceFrame_;  // the opened source's first frame, for the idle crop
    std::map<DlgItem, QWidget*> items_;
    CPicture* sourcePane_ = nullptr;
    PaneFrame* resultPane_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QSlider* graySlider_ = nullptr;
    QSlider* thresholdSlider_ = nullptr;
    // Under the source pane: the source frame, by its time within the range,
    // that the idle result is made from.
    QSlider* stillSlider_ = nullptr;
    QLabel* stillTime_ = nullptr;
    QTimer stillTimer_;  // a dragged slider reads its frame once it rests
    QButtonGroup* algorithms_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* looksAction_ = nullptr;
    QAction* panelAction_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QActionGroup* algorithmActions_ = nullptr;
    QActionGroup* fitActions_ = nullptr;
    QActionGroup* backgroundActions_ = nullptr;
    QAction* markAction_ = nullptr;
    QAction* panelLitAction_ = nullptr;
    QAction* ruleHelpAction_ = nullptr;
    QAction* gridAction_ = nullptr;
    QAction* paneStillAction_ = nullptr;
    QStringList recentSources_;

    QTimer levelTimer_;     // timer 1: settles typed levels
    QTimer rangeTimer_;     // timer 2: settles typed times
    QTimer progressTimer_;  // timer 3: status line and progress during a run
    QTimer playbackTimer_;  // the output file played back in the result pane
    std::vector<cv::Mat> playback_;
    size_t playbackNext_ = 0;

    // The progress bar as the run set it: a 16-bit range, a position, a marquee.
    int progressLow_ = 0, progressHigh_ = 100, progressPos_ = 0;
    bool marqueeStyle_ = false, marqueeAnimating_ = false;
    RunMode runMode_ = RunMode::Idle;  // of the run shown; set when it starts
    // The latest run's status line, made on the encode thread after each
    // frame; the progress timer shows it.
    SharedValue<std::string> runStatus_;
    // A conversion is not paced, so its panes are painted at most once a
    // screen refresh (set at a run's start): a frame that comes sooner is not
    // even placed in them, and the paint skipped for it is owed and made when
    // the run pauses or ends. Touched from the encode thread.
    std::atomic<bool> paintsCoalesced_{false};
    std::atomic<bool> paintOwed_{false};
    std::atomic<int64_t> paintIntervalNs_{16'666'667};
    std::atomic<int64_t> lastPaintNs_{0};

    // A file as a run left it: another writer since gives another stamp.
    struct FileStamp {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);
    // The outputs this window's conversions have written since it started,
    // with the source each read and the file as it left it: Start over one
    // asks again unless it would go on from its own run (the same source, the
    // file untouched since).
    struct WrittenOutput {
        QString source;
        FileStamp stamp;
    };
    QHash<QString, WrittenOutput> writtenOutputs_;
    QString runOutput_, runSource_;
    void rememberWrittenOutput();
    bool stopAsked_ = false;  // the user stopped the run shown
    bool panelOneLit_ = false;
    // The View menu: a grid between the result pane's panel pixels; the
    // idle result binarised at the pane's own size instead of the frame.
    bool pixelGrid_ = false;
    bool paneStill_ = false;
    // The result pane holds the binarised pane picture itself rather than a
    // frame of the output size placed in it.
    bool resultWholePane_ = true;  // the output of the run shown, as writtenOutputs_ keys it

    WorkerThread runThread_;
};
