#!/usr/bin/env python3
"""Writes the package's WiX source from packaging/Tallyra.wxs.in.

The shell extension's registry entries are not typed in twice: they are read
from the DLL's own registry scripts (shellext/*.rgs, the ones regsvr32 would
run) by the registrar's own parser (the native tool registry-entries, built
from com/tools), and from its IDL (what RegisterTypeLib would enter), so the
package and self-registration cannot drift apart. The language files are
whatever the language folder holds at build time.

Usage: make-wxs.py --version V --exe F --dll F --chm F --icon F --lang-dir D
                   --source-dir D --registry-entries TOOL --out F.wxs
"""
import argparse
import os
import re
import subprocess
import sys
import uuid
from xml.sax.saxutils import quoteattr

# Component GUIDs and the product code (per version) are derived from this
# namespace and a name, so that every build gives them the same GUIDs.
GUID_NAMESPACE = uuid.UUID("99CDA145-8F2C-4B70-8094-8217E438DBF6")

# The file id of the DLL in the template; [#id] is its installed full path.
DLL_FILE_ID = "TallyraExt.dll"
# The folder the package installs to, without the trailing backslash.
PROGRAM_FOLDER = "[ProgramFiles64Folder]Tallyra"
# IDispatch-based interfaces are marshalled by the system's universal marshaler.
UNIVERSAL_MARSHALER = "{00020424-0000-0000-C000-000000000046}"


class ScriptError(Exception):
    pass


def stable_guid(name):
    return str(uuid.uuid5(GUID_NAMESPACE, name)).upper()


def msi_literal(text):
    """Text for a Formatted column, read back as written."""
    return "".join({"[": "[\\[]", "]": "[\\]]"}.get(c, c) for c in text)


# ---------------------------------------------------------------- registry scripts

def unescape_field(field):
    """A field of registry-entries' lines: %XX stands for a control character or '%'."""
    return re.sub(r"%([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)), field)


def script_entries(tool, scripts, replacements, force_removed):
    """(root, key path, value name or None, type letter, value text) for every value registration writes, in
    its order, as the registrar's own parser reads the scripts (the registry-entries tool, built natively).
    The ForceRemove keys, which registration deletes whole before writing them, go to force_removed."""
    command = [tool] + [a for name, value in replacements.items() for a in ("--replace", f"{name}={value}")]
    try:
        run = subprocess.run(command + ["--"] + scripts, capture_output=True, encoding="utf-8")
    except (OSError, UnicodeDecodeError) as e:
        raise ScriptError(f"cannot run {tool}: {e}")
    if run.returncode != 0:
        raise ScriptError(run.stderr.strip() or f"{tool} failed with status {run.returncode}")
    # Only '\n' ends a line: splitlines() would also split at U+0085 or U+2028 inside a name.
    lines = [[unescape_field(f) for f in line.split("\t")] for line in run.stdout.split("\n")[:-1]]
    entries = []
    for i, fields in enumerate(lines):
        kind, root, path = fields[:3]
        if root != "HKCR":
            raise ScriptError(f"root {root} is not supported by the package")
        if kind == "value":
            name, letter, value = fields[3:]
            if letter not in ("s", "d"):
                raise ScriptError(f"value type {letter!r} is not supported by the package")
            entries.append((root, path, name or None, letter, value))
            continue
        mark = fields[3]
        # Lines come key by key, each followed by its values and then its subkeys.
        following = lines[i + 1] if i + 1 < len(lines) else None
        has_content = following is not None and (following[0] == "value" or following[2].startswith(path + "\\"))
        if not has_content and mark != "NoRemove":
            raise ScriptError(f"a key without values cannot be written by the package: {path}")
        if mark == "ForceRemove":
            force_removed.append((root, path))
    return entries


# ---------------------------------------------------------------- sources of the DLL

def resource_scripts(source_dir):
    """The REGISTRY resources of the DLL, in resource-id order, from its .rc and Resource.h."""
    shellext = os.path.join(source_dir, "shellext")
    ids = {}
    with open(os.path.join(shellext, "Resource.h"), encoding="utf-8") as f:
        for m in re.finditer(r"#define\s+(\w+)\s+(\d+)", f.read()):
            ids[m.group(1)] = int(m.group(2))
    scripts = []
    with open(os.path.join(shellext, "TallyraExt.rc"), encoding="utf-8") as f:
        for m in re.finditer(r"^\s*(\w+)\s+REGISTRY\s+\"([^\"]+)\"", f.read(), re.M):
            rid = ids.get(m.group(1), None) if not m.group(1).isdigit() else int(m.group(1))
            if rid is None:
                raise ScriptError(f"resource id {m.group(1)} not found in Resource.h")
            scripts.append((rid, os.path.join(shellext, m.group(2))))
    if not scripts:
        raise ScriptError("no REGISTRY resources in TallyraExt.rc")
    return sorted(scripts)


def guid_from_initializer(text, name):
    m = re.search(name + r"\s*=\s*\{\s*0x([0-9A-Fa-f]+),\s*0x([0-9A-Fa-f]+),\s*0x([0-9A-Fa-f]+),\s*\{([^}]*)\}", text)
    if not m:
        raise ScriptError(f"{name} not found")
    tail = [int(b, 16) for b in re.findall(r"0x([0-9A-Fa-f]+)", m.group(4))]
    return "{%08X-%04X-%04X-%02X%02X-%s}" % (int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16),
                                              tail[0], tail[1], "".join("%02X" % b for b in tail[2:]))


def app_id(source_dir):
    with open(os.path.join(source_dir, "shellext", "Guids.cpp"), encoding="utf-8") as f:
        return guid_from_initializer(f.read(), "APPID_TallyraExt")


def type_library_entries(source_dir, dll_path):
    """What RegisterTypeLib enters for the DLL's type library and its dual interfaces."""
    with open(os.path.join(source_dir, "shellext", "TallyraExt.idl"), encoding="utf-8") as f:
        idl = f.read()
    blocks = re.findall(r"\[([^\[\]]*)\]\s*(interface|library)\s+(\w+)(?:\s*:\s*(\w+))?", idl)
    library = [b for b in blocks if b[1] == "library"]
    if len(library) != 1:
        raise ScriptError("the IDL must hold one library")

    def attr(attributes, name):
        m = re.search(name + r"\s*\(\s*\"?([^\")]*)\"?\s*\)", attributes)
        return m.group(1).strip() if m else None

    lib_attrs = library[0][0]
    libid = "{" + attr(lib_attrs, "uuid").upper() + "}"
    version = attr(lib_attrs, "version")
    lcid = int(attr(lib_attrs, "lcid") or "0", 0)
    lib_key = f"TypeLib\\{libid}\\{version}"
    entries = [
        ("HKCR", lib_key, None, "s", msi_literal(attr(lib_attrs, "helpstring") or "")),
        ("HKCR", f"{lib_key}\\{lcid:x}\\win64", None, "s", dll_path),
        # The type library's flags: widl marks it as having a disk image.
        ("HKCR", f"{lib_key}\\FLAGS", None, "s", "8"),
        ("HKCR", f"{lib_key}\\HELPDIR", None, "s", PROGRAM_FOLDER),
    ]
    for attributes, kind, name, _base in blocks:
        if kind != "interface" or not re.search(r"\b(dual|oleautomation)\b", attributes):
            continue
        key = "Interface\\{" + attr(attributes, "uuid").upper() + "}"
        entries += [
            ("HKCR", key, None, "s", msi_literal(name)),
            ("HKCR", key + "\\ProxyStubClsid", None, "s", UNIVERSAL_MARSHALER),
            ("HKCR", key + "\\ProxyStubClsid32", None, "s", UNIVERSAL_MARSHALER),
            ("HKCR", key + "\\TypeLib", None, "s", libid),
            ("HKCR", key + "\\TypeLib", "Version", "s", version),
        ]
    return entries


def extension_entries(source_dir, tool, force_removed):
    """Every registry value DllRegisterServer writes, in its order: the scripts, then the type library."""
    dll = f"[#{DLL_FILE_ID}]"
    scripts = [path for _, path in resource_scripts(source_dir)]
    forced = []
    entries = script_entries(tool, scripts, {"APPID": app_id(source_dir), "MODULE": dll}, forced)

    # The registrar's keys and values are literal text; only the DLL path is the installer's to fill in.
    def formatted(text):
        return dll.join(msi_literal(part) for part in text.split(dll))

    force_removed += [(root, formatted(path)) for root, path in forced]
    entries = [(root, formatted(path), name and formatted(name), kind, formatted(value))
               for root, path, name, kind, value in entries]
    return entries + type_library_entries(source_dir, dll)


# ---------------------------------------------------------------- the WiX source

def registry_xml(entries, indent):
    lines = []
    for root, key, name, kind, value in entries:
        attrs = [f"Root={quoteattr(root)}", f"Key={quoteattr(key)}"]
        if name is not None:
            attrs.append(f"Name={quoteattr(name)}")
        if kind == "d":
            attrs.append('Type="integer"')
            value = str(int(value, 0))
        else:
            attrs.append('Type="string"')
        attrs.append(f"Value={quoteattr(value)}")
        lines.append(f"{indent}<RegistryValue {' '.join(attrs)}/>")
    return "\n".join(lines)


def source_path(path, wxs_dir):
    """wixl reads a File's source only relative to the folder of the .wxs."""
    return os.path.relpath(os.path.abspath(path), wxs_dir)


def web_address(source_dir):
    """The web address the About box opens, for the Apps and Features entry."""
    header = os.path.join(source_dir, "controls", "AboutDlg.h")
    with open(header, encoding="utf-8") as f:
        found = re.search(r'kWebAddress\[\]\s*=\s*u"([^"]+)"', f.read())
    if not found:
        raise ScriptError(f"{header} names no kWebAddress")
    return found.group(1)


def language_xml(lang_dir, indent, wxs_dir):
    # Language files are the folder's .txt files (the folder also holds its .gitattributes).
    names = sorted((n for n in os.listdir(lang_dir)
                    if n.lower().endswith(".txt") and os.path.isfile(os.path.join(lang_dir, n))), key=str.lower)
    if not any(n.lower() == "english.txt" for n in names):
        raise ScriptError(f"{lang_dir} holds no English.txt")
    components, refs = [], []
    for n in names:
        ident = "Lang_" + re.sub(r"[^A-Za-z0-9_.]", "_", n)
        source = source_path(os.path.join(lang_dir, n), wxs_dir)
        components.append(
            f"{indent}<Component Id={quoteattr(ident)} Guid=\"{stable_guid('language/' + n.lower())}\" Win64=\"yes\">\n"
            f"{indent}  <File Id={quoteattr(ident)} Name={quoteattr(n)} Source={quoteattr(source)} KeyPath=\"yes\"/>\n"
            f"{indent}</Component>")
        refs.append(f"      <ComponentRef Id={quoteattr(ident)}/>")
    return "\n".join(components), "\n".join(refs)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("version", "exe", "dll", "chm", "icon", "lang-dir", "source-dir", "out", "registry-entries"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--template")
    # WiX has no element for keys deleted at install time; the package's
    # RemoveRegistry rows are added to the built database from this list.
    p.add_argument("--force-remove-out", help="file for the ForceRemove keys, one 'ROOT KEY' a line")
    a = p.parse_args()
    if not re.fullmatch(r"\d{1,3}\.\d{1,3}\.\d{1,5}", a.version):
        sys.exit(f"make-wxs.py: version {a.version!r} is not MAJOR.MINOR.BUILD")
    template = a.template or os.path.join(os.path.dirname(os.path.abspath(__file__)), "Tallyra.wxs.in")
    with open(template, encoding="utf-8") as f:
        text = f.read()
    try:
        wxs_dir = os.path.dirname(os.path.abspath(a.out))
        force_removed = []
        components, refs = language_xml(a.lang_dir, " " * 12, wxs_dir)
        fields = {
            "VERSION": a.version,
            "EXE": source_path(a.exe, wxs_dir),
            "DLL": source_path(a.dll, wxs_dir),
            "CHM": source_path(a.chm, wxs_dir),
            "ICON": source_path(a.icon, wxs_dir),
            "WEB_ADDRESS": web_address(a.source_dir),
            "EXTENSION_REGISTRY": registry_xml(extension_entries(a.source_dir, a.registry_entries, force_removed),
                                               " " * 12),
            "LANGUAGE_COMPONENTS": components,
            "LANGUAGE_REFS": refs,
        }
    except (ScriptError, OSError) as e:
        sys.exit(f"make-wxs.py: {e}")
    fields["PRODUCT_CODE"] = stable_guid("product/" + a.version)
    for name in ("ProgramExe", "HelpFile", "ShellExtension", "ProgramFolderSetting", "CommonDataFolder"):
        fields["GUID_" + name] = stable_guid(name)

    blocks = ("EXTENSION_REGISTRY", "LANGUAGE_COMPONENTS", "LANGUAGE_REFS")  # XML already

    def fill(match):
        if match.group(1) not in fields:
            sys.exit(f"make-wxs.py: the template names an unknown field @{match.group(1)}@")
        value = fields[match.group(1)]
        return value if match.group(1) in blocks else quoteattr(value)[1:-1]

    out = re.sub(r"@([A-Za-z_]+)@", fill, text)
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(out)
    if a.force_remove_out:
        with open(a.force_remove_out, "w", encoding="utf-8") as f:
            f.writelines(f"{root} {key}\n" for root, key in force_removed)


if __name__ == "__main__":
    main()
