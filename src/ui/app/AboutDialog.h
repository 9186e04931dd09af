#pragma once
// frmAbout: the small fixed About box with the version, a description line, the maker's
// name (opens the social-media page) and e-mail address (opens a new mail). Esc or Enter
// closes it. Owned by the main window through MenuController; UI thread only.

#include <QDialog>

namespace sonavel::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    void showCentred();

signals:
    void mailRequested();
    void socialPageRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace sonavel::ui
