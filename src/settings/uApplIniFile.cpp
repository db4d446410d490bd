/*
 * Reads and writes single keys of the "Application" section of the settings file, one accessor
 * pair per key, each read with the default it falls back to. Each call goes through IniFile, so
 * the constructor or SetIniFile must have supplied a file before any accessor is used. The timer
 * interval pair implements the ITimerIntervalStore interface, letting the timer code store its
 * index without knowing about the file.
 */
#include "settings/uApplIniFile.h"
#include "platform/IniFile.h"

int32_t TApplIniFile::ReadTimerIntervalIndex(int32_t defaultIndex) const
{
    // The default comes from the caller, as the timer interval store decides it.
    return IniFile->ReadInteger(Section(), QStringLiteral("TimerIntervalIndex"), defaultIndex);
}

void TApplIniFile::WriteTimerIntervalIndex(int32_t index)
{
    IniFile->WriteInteger(Section(), QStringLiteral("TimerIntervalIndex"), index);
}

int32_t TApplIniFile::ReadLangIndex() const
{
    // The language index has a fixed default of -1 instead of one from the caller, so a caller
    // sees -1 when no language was ever stored.
    return IniFile->ReadInteger(Section(), QStringLiteral("LangIndex"), -1);
}

void TApplIniFile::WriteLangIndex(int32_t index)
{
    IniFile->WriteInteger(Section(), QStringLiteral("LangIndex"), index);
}

QString TApplIniFile::ReadTelephoneNumber() const
{
    return IniFile->ReadString(Section(), QStringLiteral("TelephoneNumber"), QString());
}

void TApplIniFile::WriteTelephoneNumber(const QString& text)
{
    IniFile->WriteString(Section(), QStringLiteral("TelephoneNumber"), text);
}

bool TApplIniFile::ReadUseModem() const
{
    return IniFile->ReadBool(Section(), QStringLiteral("UseModem"), false);
}

void TApplIniFile::WriteUseModem(bool flag)
{
    IniFile->WriteBool(Section(), QStringLiteral("UseModem"), flag);
}

QString TApplIniFile::ReadRemoteDBDir() const
{
    return IniFile->ReadString(Section(), QStringLiteral("RemoteDBDir"), QString());
}

void TApplIniFile::WriteRemoteDBDir(const QString& path)
{
    IniFile->WriteString(Section(), QStringLiteral("RemoteDBDir"), path);
}

int32_t TApplIniFile::ReadDBIniValue() const
{
    return IniFile->ReadInteger(Section(), QStringLiteral("DBIniValue"), 0);
}

void TApplIniFile::WriteDBIniValue(int32_t value)
{
    IniFile->WriteInteger(Section(), QStringLiteral("DBIniValue"), value);
}

QString TApplIniFile::ReadHomePage(const QString& defaultAddress) const
{
    // Only read here: the caller's default address applies while the key is absent.
    return IniFile->ReadString(Section(), QStringLiteral("HomePage"), defaultAddress);
}
