unit U;
interface
uses SysUtils, Classes;
const K = 5; S = 'it''s';
type
  TKind = (kA, kB);
  TRec = record a: Integer; case b: Boolean of True: (c: Char); False: (d: Byte); end;
  TObj = class(TBase)
  private
    FX: Integer;
  public
    constructor Create(AOwner: TComponent); virtual;
    function Get(const I: Integer; var S: string): Boolean;
    property X: Integer read FX write FX default 0;
  end;
var V: array[0..3] of set of Byte;
procedure P(A: Integer = 1);
implementation
{$IFDEF X} {$I inc.inc} {$ENDIF}
procedure P(A: Integer); begin end;
end.
