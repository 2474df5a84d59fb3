#pragma once
// The real Qt window under the offscreen platform, with every message box and file dialog answered here.

#include "support/testsupport.h"
#include "ui/messagebox.h"
#include "ui/qtform1.h"
#include "ui/tfiledialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brasvel::test
{

struct ShownBox {
    QString text;
    QString title;
    unsigned flags;
    QWidget* owner;
    bool onWindowThread; // asked on the thread of the window, as widgets must be
};

class WindowTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    template <typename T = QWidget> T* Find(const char* name)
    {
        T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    ui::QtForm1& Form() { return *m_form; }

    void Click(const char* buttonName);
    void SetEditText(const char* name, const QString& text);
    void ShowPage(const char* pageName);
    // The file name column of the merge list, row by row.
    QStringList MergeListRows();
    // The path as the split page's browse dialog would put it.
    void ChooseInput(const std::filesystem::path& path);
    // The replace page, loading the file through its browse dialog.
    void OpenInReplacePage(const std::filesystem::path& path);

    // Answers of the next file dialogs: the chosen paths, or nullopt for cancel.
    void AnswerFileDialog(std::optional<QStringList> files) { m_fileAnswers.push_back(std::move(files)); }
    // Answers of the next questions (IDYES / IDNO); notices are answered with IDOK.
    void AnswerQuestion(int answer) { m_questionAnswers.push_back(answer); }

    std::vector<ShownBox> m_boxes;
    std::vector<ui::FileDialogRequest> m_dialogs;
    TempDir m_dir;

private:
    std::unique_ptr<ui::QtForm1> m_form;
    std::deque<std::optional<QStringList>> m_fileAnswers;
    std::deque<int> m_questionAnswers;
};

QString Q(const char* utf8);
QString Q(const std::filesystem::path& path);

// Every entry of a folder with its bytes, folders marked: temporary files and stray pieces show up here.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder);

} // namespace brasvel::test
