#pragma once
// The launcher window: the picture with its three hot areas, and the demo installation behind the middle one.

#include "HoverBevel.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win32/Win32.h"

#include <utility>
#include <vector>

class TDEMOAutorunF : public TForm {
  public:
    TImage* Image1 = nullptr;
    THoverBevel* HoverBevel1 = nullptr;
    THoverBevel* HoverBevel5 = nullptr;
    THoverBevel* HoverBevel0 = nullptr;

    bool RunSetup(const AnsiString& CommandLine);
    void HoverBevel1Click(TObject* Sender);
    void MakeTemp();
    void HoverBevel5Click(TObject* Sender);
    void HoverBevel0Click(TObject* Sender);
    void FormCreate(TObject* Sender);

    explicit TDEMOAutorunF(TComponent* AOwner);

    // Not published: the steps of the install sequence.
    AnsiString GetTempDir();
    AnsiString StagingFolder(); // where the copies go, in the temporary folder
    bool CopyPackage(const AnsiString& SourceStem, const AnsiString& SourceExt, const AnsiString& TargetExt);
    void ShowInstallError(int Code, const AnsiString& Detail);
    void InstallDemo();

    const AnsiString& PackageName() const { return FPackageName; }
    const AnsiString& InstallDir() const { return FInstallDir; }

  private:
    AnsiString FPackageName;
    AnsiString FInstallDir;
    bool FMadeStagingFolder = false; // by the install that runs
    // The copies the install that runs made, each with the file it wrote (its volume and index).
    std::vector<std::pair<AnsiString, BY_HANDLE_FILE_INFORMATION>> FCopiesMade;

    void WithdrawInstall(HKEY RunOnceRoot);
};

AnsiString InstallErrorTitle();
