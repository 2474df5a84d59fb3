/*
 * Implements the WindowTest fixture. SetUp routes message boxes and file dialogs to lambdas that
 * record each request and answer from queues the tests fill, then builds and shows the window.
 * TearDown destroys the window, unhooks the responders and fails on answers left unused. Helpers
 * find widgets by object name and pump events after clicks and page changes, so slots queued by an
 * action run before the test checks.
 */
#include "windowfixture.h"

#include "platform/codepage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

namespace brasvel::test
{
QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Converts through path.string(), which fromStdString reads as UTF-8.
QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

std::map<std::string, std::string> Contents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    // Non-files are marked rather than read, so folders still show up in a comparison.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : std::string("<not a file>");
    return contents;
}

void WindowTest::SetUp()
{
    // Each test starts on code page 936, whatever the last test set.
    platform::SetAnsiCodePage(936);
    ui::SetMessageBoxResponder([this](const ui::MessageBoxRequest& request) {
        m_boxes.push_back({request.text, request.title, request.flags, request.owner,
                           QThread::currentThread() == QApplication::instance()->thread()});
        // Flags masked with 0x0F that equal MB_YESNO mark a question; any other box is a notice
        // answered IDOK, after its text, owner and calling thread are recorded.
        if ((request.flags & 0x0F) != ui::MB_YESNO)
            return static_cast<int>(ui::IDOK);
        EXPECT_FALSE(m_questionAnswers.empty()) << "unexpected question " << request.text.toStdString();
        // With no queued answer, the question fails the test and gets IDNO.
        if (m_questionAnswers.empty())
            return static_cast<int>(ui::IDNO);
        const int answer = m_questionAnswers.front();
        m_questionAnswers.pop_front();
        return answer;
    });
    ui::SetFileDialogResponder([this](const ui::FileDialogRequest& request) -> std::optional<QStringList> {
        m_dialogs.push_back(request);
        EXPECT_FALSE(m_fileAnswers.empty()) << "unexpected file dialog";
        // With no queued answer, the request fails the test and is treated as a cancel.
        if (m_fileAnswers.empty())
            return std::nullopt;
        auto answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        return answer;
    });
    m_form = std::make_unique<ui::QtForm1>();
    m_form->show();
    m_form->activateWindow();
    // Making the window active lets the focusWidget checks see focus moved by the page.
    QApplication::setActiveWindow(m_form.get());
    QApplication::processEvents();
}

void WindowTest::TearDown()
{
    // The form goes first, while the responders still point at this fixture.
    m_form.reset();
    ui::SetMessageBoxResponder({});
    ui::SetFileDialogResponder({});
    EXPECT_TRUE(m_fileAnswers.empty()) << "file dialog answers left over";
    EXPECT_TRUE(m_questionAnswers.empty()) << "question answers left over";
}

void WindowTest::Click(const char* buttonName)
{
    Find<QAbstractButton>(buttonName)->click();
    QApplication::processEvents();
}

void WindowTest::SetEditText(const char* name, const QString& text)
{
    // A spin edit's text lives in the line edit inside it.
    QWidget* widget = Find(name);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        edit = widget->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
}

void WindowTest::ShowPage(const char* pageName)
{
    Find<QTabWidget>("m_page")->setCurrentWidget(Find(pageName));
    QApplication::processEvents();
}

QStringList WindowTest::MergeListRows()
{
    QStringList rows;
    auto* view = Find<QTableWidget>("ListView1");
    for (int row = 0; row < view->rowCount(); ++row)
        rows << view->item(row, 1)->text();
    return rows;
}

void WindowTest::ChooseInput(const std::filesystem::path& path)
{
    AnswerFileDialog(QStringList{Q(path)});
    Click("m_inputBro");
}

void WindowTest::OpenInReplacePage(const std::filesystem::path& path)
{
    ShowPage("m_rep");
    AnswerFileDialog(QStringList{Q(path)});
    Click("m_repBro");
}

} // namespace brasvel::test
