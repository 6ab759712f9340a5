#include "admin/picture_download.h"

#include <QDir>

#include "common/errors.h"
#include "common/files.h"
#include "common/http.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "common/widgets/picture_requests.h"
#include "common/widgets/pictures.h"
#include "main_window/frm_main.h"
#include "menu/menu_pictures.h"
#include "menu/menu_table.h"
#include "platform/file_replace.h"

namespace kiosk {

namespace {

const QString kModule = QStringLiteral("frmSetting");
const QString kWinHttp3 = QStringLiteral("_WinHttp_3");

QString Page(const char16_t* p) { return QString::fromUtf16(p); }

// One check: the wait panel stays up while the request runs.
bool ExistCheck(const char* procedure, const char16_t* page, const char* field, int32_t number,
                const WaitPanel& wait) {
  const QString name = QString::fromLatin1(procedure);
  const QString tag = name + QStringLiteral("() ... ");
  Steps s(kModule, name, ErrorPolicy::Log());
  bool found = false;
  QString url, reply;
  FormBody body(G.m_LoginID, G.m_LoginPassword);
  s(1, [&] {
    if (wait.show) wait.show();
  });
  s(2, [&] {
    url = G.m_BaseURL + Page(page);
    body.Field(QString::fromLatin1(field), QString::number(number));
  });
  s(3, [&] { WriteLog(tag + url + QStringLiteral("?") + body.Masked(), kWinHttp3); });
  s(4, [&] { reply = GetWinHttp(url, body, true); });
  s(5, [&] { WriteLog(tag + QStringLiteral("ResponseStr:\r\n") + reply, kWinHttp3); });
  s(6, [&] {
    if (wait.hide) wait.hide();
  });
  s(7, [&] { found = HasVerdict(reply, QString::fromUtf16(판정::있음)); });
  // An ended check still takes its panel down.
  if (!s.ok() && wait.hide) {
    try {
      wait.hide();
    } catch (...) {
    }
  }
  return s.ok() && found;
}

}  // namespace

bool IsSafePictureName(const QString& name) {
  if (name.isEmpty() || name.startsWith(u'.')) return false;
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return true;
}

bool LogoExistCheck(int32_t logonum, const WaitPanel& wait) {
  return ExistCheck("LogoExistCheck", 페이지::logoexistCheck, "logonum", logonum, wait);
}

bool MenuExistCheck(int32_t menunum, const WaitPanel& wait) {
  return ExistCheck("MenuExistCheck", 페이지::menuexistCheck, "menunum", menunum, wait);
}

bool LoadURLMenuImage(const QString& url, bool isLogo) {
  Steps s(kModule, QStringLiteral("LoadURLMenuImage"), ErrorPolicy::Log());
  QString name;
  HttpGetResult got;
  bool written = false;
  // The name is checked before anything is fetched: it comes from the service.
  s(1, [&] {
    name = isLogo ? QStringLiteral("logo.png") : url.section(u'/', -1).remove(u'?');
    if (!IsSafePictureName(name)) Raise(eno::PathFileAccess, QStringLiteral("Path/File access error: ") + name);
  });
  s(2, [&] {
    got = HttpGet(url);
    if (!got.ok()) Raise(eno::PathFileAccess, QStringLiteral("GET failed: ") + got.detail);
  });
  // A reply that is no picture (an empty body, a web page) never takes a
  // picture's place. Checked on the pictures' worker, between its decodes:
  // never two large decodes at once.
  s(3, [&] {
    bool picture = false;
    DecodeOnWorker([&] { picture = IsPicture(got.body); });
    if (!picture) Raise(eno::InvalidPicture, QStringLiteral("Invalid picture"));
  });
  s(4, [&] {
    // Written whole beside the target and then renamed over it: a failed
    // write (full disk) leaves the old picture as it was.
    if (const int err = ReplaceFileContents(QDir(G.m_MenuImagePath).filePath(name), got.body)) RaiseFileError(err);
    written = true;
  });
  return s.ok() && written;
}

void DownloadServerPictures(const WaitPanel& wait) {
  Steps s(kModule, QStringLiteral("cmd서버이미지_불러오기_Click"), ErrorPolicy::Silent(ErrorPolicy::Then::Continue));
  s(1, [&] {
    if (LogoExistCheck(ToLong(G.m_StoreNo), wait)) {
      const QString url =
          G.m_BaseURL + Page(페이지::logoimag) + G.m_StoreNo + Page(페이지::logoimag_끝);
      const bool written = LoadURLMenuImage(url, true);
      WriteLog((written ? QStringLiteral("서버에서 로고 다운로드 성공: ") : QStringLiteral("서버에서 로고 다운로드 실패: ")) +
               url);
      if (written && MainFormLoaded()) MainForm().PrefetchLogo();
    } else {
      WriteLog(QStringLiteral("서버에 로고 없음: ") + G.m_StoreNo);
    }
  });
  // A copy: a tap during a check could reload the catalogue underneath.
  const MenuTable table = m_MenuTable;
  const std::vector<PictureUse> ahead = MenuPicturesAhead();
  for (int row = 0; row < table.RowCount(); ++row) {
    s(2, [&] {
      const QString category = table.Cell(row, 메뉴열::category);
      if (category == u"분류없음") return;
      const QString code = table.Cell(row, 메뉴열::num);
      WriteLog(category + QStringLiteral("→") + table.Cell(row, 메뉴열::title));
      if (MenuExistCheck(ToLong(code), wait)) {
        const QString url = G.m_BaseURL + Page(페이지::menuimag) + code + QStringLiteral(".png");
        // The code names the file and the address: one that would reach
        // another path or carry a query is not fetched.
        const bool plain = IsSafePictureName(code) && !code.contains(u'?') && !code.contains(u'#');
        const bool written = plain && LoadURLMenuImage(url, false);
        WriteLog((written ? QStringLiteral("서버에서 이미지 다운로드 성공: ")
                          : QStringLiteral("서버에서 이미지 다운로드 실패: ")) +
                 url);
        // Decoded while the download goes on, before a guest draws it.
        if (written) PrefetchMenuPicture(code, ahead);
      } else {
        WriteLog(QStringLiteral("서버에 이미지 없음: ") + code);
      }
    });
  }
}

}  // namespace kiosk
