// The C interface from C# through P/Invoke, declared as a .NET program declares it: every
// function Cdecl, size_t as UIntPtr, texts as UTF-8 bytes with their length, outputs as out
// parameters. A request encoded and decoded in both forms, a response's port with properties
// outside ASCII, and an error with its code and message. Prints each failed check and exits 1
// if any failed.
using System;
using System.Runtime.InteropServices;
using System.Text;

static class Vexlo {
  const string Library = "vexlo_c";
  const CallingConvention Cdecl = CallingConvention.Cdecl;

  public const int StartBrowseIn = 2, StopBrowseIn = 3, PortInfo = 8, BrowseResponseOut = 9;
  public const int Binary = 0, Json = 1;
  public const int BrowseId = 102, StatusCode = 103, BrowseParameters = 109;
  public const int KindUnsigned = 1, KindText = 4;
  public const int Ok = 0, ErrorArgument = 101, ErrorUtf8 = 102, ErrorMalformedEncoding = 203;

  [DllImport(Library, CallingConvention = Cdecl)] public static extern uint vexlo_version();
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_message_new(int messageClass, out IntPtr message);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern void vexlo_message_free(IntPtr message);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_message_class(IntPtr message);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_encode(IntPtr message, int form, out IntPtr bytes, out UIntPtr size);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_decode(byte[] bytes, UIntPtr size, int form, int messageClass,
                                        IntPtr limits, out IntPtr message);
  [DllImport(Library, CallingConvention = Cdecl)] public static extern void vexlo_free(IntPtr memory);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_get_u32(IntPtr message, int member, out uint value);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_set_u32(IntPtr message, int member, uint value);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_get_text(IntPtr message, int member, out IntPtr text, out UIntPtr size);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_set_text(IntPtr message, int member, byte[] text, UIntPtr size);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_port_count(IntPtr response, out UIntPtr count);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_port_add(IntPtr response, out IntPtr port);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_port_at(IntPtr response, UIntPtr index, out IntPtr port);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_count(IntPtr port, out UIntPtr count);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_key(IntPtr port, UIntPtr index, out IntPtr key, out UIntPtr size);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_kind(IntPtr port, byte[] key, UIntPtr keySize, out int kind);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_get_u32(IntPtr port, byte[] key, UIntPtr keySize, out uint value);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_set_u32(IntPtr port, byte[] key, UIntPtr keySize, uint value);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_get_text(IntPtr port, byte[] key, UIntPtr keySize,
                                                   out IntPtr text, out UIntPtr size);
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern int vexlo_property_set_text(IntPtr port, byte[] key, UIntPtr keySize,
                                                   byte[] text, UIntPtr size);
  [DllImport(Library, CallingConvention = Cdecl)] public static extern int vexlo_last_error_code();
  // The message is UTF-8 owned by the library: read it, never free it.
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern IntPtr vexlo_last_error_message();
  // The name of a code ("VEXLO_E_KIND"), a static text of the library; null for no code.
  [DllImport(Library, CallingConvention = Cdecl)]
  public static extern IntPtr vexlo_error_name(int code);

  public static byte[] Utf8(string text) { return Encoding.UTF8.GetBytes(text); }
  public static UIntPtr Size(byte[] bytes) { return (UIntPtr)bytes.Length; }
  public static byte[] Bytes(IntPtr data, UIntPtr size) {
    var copy = new byte[(int)size];
    if (copy.Length != 0) Marshal.Copy(data, copy, 0, copy.Length);
    return copy;
  }
  public static string Text(IntPtr data, UIntPtr size) { return Encoding.UTF8.GetString(Bytes(data, size)); }
  static string Terminated(IntPtr text) {
    int length = 0;
    while (Marshal.ReadByte(text, length) != 0) ++length;
    return Text(text, (UIntPtr)length);
  }
  // The last failure as "VEXLO_E_...: message".
  public static string LastError() {
    return ErrorName(vexlo_last_error_code()) + ": " + Terminated(vexlo_last_error_message());
  }
  public static string ErrorName(int code) {
    IntPtr name = vexlo_error_name(code);
    return name == IntPtr.Zero ? "code " + code : Terminated(name);
  }
}

static class CSharpCaller {
  static int failures = 0;

  static void Check(bool condition, string what) {
    if (!condition) {
      Console.Error.WriteLine("failed: " + what);
      ++failures;
    }
  }
  static void Ok(int code, string call) {
    Check(code == Vexlo.Ok, call + " gave " + code + ": " + Vexlo.LastError());
  }

  static byte[] Encode(IntPtr message, int form) {
    IntPtr data;
    UIntPtr size;
    Ok(Vexlo.vexlo_encode(message, form, out data, out size), "vexlo_encode");
    byte[] bytes = Vexlo.Bytes(data, size);
    Vexlo.vexlo_free(data);
    return bytes;
  }

  // A request in both forms: decoded back by its root's name, to the same values and bytes.
  static void RoundTrip() {
    IntPtr request;
    Ok(Vexlo.vexlo_message_new(Vexlo.StopBrowseIn, out request), "vexlo_message_new");
    Ok(Vexlo.vexlo_set_u32(request, Vexlo.BrowseId, 4000000000u), "vexlo_set_u32");
    foreach (int form in new[] { Vexlo.Binary, Vexlo.Json }) {
      byte[] bytes = Encode(request, form);
      IntPtr decoded;
      Ok(Vexlo.vexlo_decode(bytes, Vexlo.Size(bytes), form, -1, IntPtr.Zero, out decoded),
         "vexlo_decode");
      uint id;
      Ok(Vexlo.vexlo_get_u32(decoded, Vexlo.BrowseId, out id), "vexlo_get_u32");
      Check(Vexlo.vexlo_message_class(decoded) == Vexlo.StopBrowseIn && id == 4000000000u,
            "decoded request, form " + form);
      Check(Convert.ToBase64String(Encode(decoded, form)) == Convert.ToBase64String(bytes),
            "decoded request encodes to the same bytes, form " + form);
      Vexlo.vexlo_message_free(decoded);
    }
    Vexlo.vexlo_message_free(request);
  }

  // A response's port with properties whose keys and texts are outside ASCII, through the
  // binary form and back, keys enumerated in code point order.
  static void Ports() {
    IntPtr response, port;
    Ok(Vexlo.vexlo_message_new(Vexlo.BrowseResponseOut, out response), "vexlo_message_new");
    Ok(Vexlo.vexlo_port_add(response, out port), "vexlo_port_add");
    byte[] size = Vexlo.Utf8("Größe"), name = Vexlo.Utf8("名前");
    Ok(Vexlo.vexlo_property_set_u32(port, size, Vexlo.Size(size), 70000), "vexlo_property_set_u32");
    byte[] text = Vexlo.Utf8("ポート 😀");
    Ok(Vexlo.vexlo_property_set_text(port, name, Vexlo.Size(name), text, Vexlo.Size(text)),
       "vexlo_property_set_text");
    byte[] bytes = Encode(response, Vexlo.Binary);
    Vexlo.vexlo_message_free(response);

    IntPtr decoded, read;
    Ok(Vexlo.vexlo_decode(bytes, Vexlo.Size(bytes), Vexlo.Binary, Vexlo.BrowseResponseOut,
                          IntPtr.Zero, out decoded), "vexlo_decode");
    UIntPtr count;
    Ok(Vexlo.vexlo_port_count(decoded, out count), "vexlo_port_count");
    Check((ulong)count == 1, "one port");
    Ok(Vexlo.vexlo_port_at(decoded, UIntPtr.Zero, out read), "vexlo_port_at");
    Check(Vexlo.vexlo_message_class(read) == Vexlo.PortInfo, "the port is a PortInfo");
    Ok(Vexlo.vexlo_property_count(read, out count), "vexlo_property_count");
    Check((ulong)count == 2, "two properties");
    string[] keys = new string[2];
    for (int i = 0; i < 2; ++i) {
      IntPtr key;
      UIntPtr keySize;
      Ok(Vexlo.vexlo_property_key(read, (UIntPtr)i, out key, out keySize), "vexlo_property_key");
      keys[i] = Vexlo.Text(key, keySize);
    }
    Check(keys[0] == "Größe" && keys[1] == "名前", "keys in code point order: " + string.Join(", ", keys));
    int kind;
    Ok(Vexlo.vexlo_property_kind(read, name, Vexlo.Size(name), out kind), "vexlo_property_kind");
    Check(kind == Vexlo.KindText, "the text's kind");
    uint number;
    Ok(Vexlo.vexlo_property_get_u32(read, size, Vexlo.Size(size), out number), "vexlo_property_get_u32");
    Check(number == 70000, "the number");
    IntPtr value;
    UIntPtr valueSize;
    Ok(Vexlo.vexlo_property_get_text(read, name, Vexlo.Size(name), out value, out valueSize),
       "vexlo_property_get_text");
    Check(Vexlo.Text(value, valueSize) == "ポート 😀", "the text");
    Vexlo.vexlo_message_free(decoded);
  }

  // Failures: the code returned and kept for the thread, the message saying what failed,
  // outputs untouched.
  static void Errors() {
    IntPtr request;
    Ok(Vexlo.vexlo_message_new(Vexlo.StopBrowseIn, out request), "vexlo_message_new");
    uint value = 77;
    Check(Vexlo.vexlo_get_u32(request, Vexlo.StatusCode, out value) == Vexlo.ErrorArgument &&
          Vexlo.vexlo_last_error_code() == Vexlo.ErrorArgument, "a member the class lacks");
    Check(Vexlo.LastError().Contains("vexlo_get_u32"), "the message names the call: " + Vexlo.LastError());
    Vexlo.vexlo_message_free(request);

    IntPtr start;
    Ok(Vexlo.vexlo_message_new(Vexlo.StartBrowseIn, out start), "vexlo_message_new");
    byte[] broken = { 0x61, 0xC3 };
    Check(Vexlo.vexlo_set_text(start, Vexlo.BrowseParameters, broken, Vexlo.Size(broken)) ==
          Vexlo.ErrorUtf8 && Vexlo.vexlo_last_error_code() == Vexlo.ErrorUtf8,
          "a text that is not UTF-8");
    Vexlo.vexlo_message_free(start);

    byte[] garbage = { 0xFF, 0x00, 0x01 };
    IntPtr decoded;
    Check(Vexlo.vexlo_decode(garbage, Vexlo.Size(garbage), Vexlo.Binary, -1, IntPtr.Zero,
                             out decoded) == Vexlo.ErrorMalformedEncoding &&
          Vexlo.vexlo_last_error_code() == Vexlo.ErrorMalformedEncoding &&
          Vexlo.LastError().StartsWith("VEXLO_E_MALFORMED_ENCODING: "),
          "bytes that encode no tree: " + Vexlo.LastError());
    Check(Vexlo.ErrorName(Vexlo.Ok) == "VEXLO_OK" && Vexlo.ErrorName(1) == "code 1",
          "the names of codes");
  }

  static int Main() {
    Check(Vexlo.vexlo_version() == 10000, "vexlo_version");
    RoundTrip();
    Ports();
    Errors();
    if (failures != 0) {
      Console.Error.WriteLine(failures + " checks failed");
      return 1;
    }
    Console.WriteLine("all checks passed");
    return 0;
  }
}
