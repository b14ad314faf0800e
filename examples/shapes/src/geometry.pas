{* @unit
   Geometry helpers for the drawing library: sizes and a canvas. }
unit Geometry;

interface

type
  {* @type
     A size in pixels. }
  TSize = record
    Width: Integer;
    Height: Integer;
  end;

  {* @class
     A canvas that shapes are drawn on. }
  TCanvas = class(TObject)
  private
    FSize: TSize;
    FTitle: string;
  public
    {*
     @method
     Makes a canvas of a size.
     @parameter
     - @tt{ASize} the size of the drawing area
    }
    constructor Create(const ASize: TSize);
    {*
     @method
     Draws a line between two points.
     @parameter
     - @tt{X1} start, from the left
     - @tt{Y1} start, from the top
     - @tt{X2} end, from the left
     - @tt{Y2} end, from the top
    }
    procedure Line(X1, Y1, X2, Y2: Integer);
    {*
     @method
     Tells whether a point lies on the canvas.
     @parameter
     - @tt{X} from the left
     - @tt{Y} from the top
     @return true when the point is inside
    }
    function Contains(X, Y: Integer): Boolean;
    {* @property
       The size of the drawing area. }
    property Size: TSize read FSize;
    {* @property
       The title shown above the canvas. }
    property Title: string read FTitle write FTitle;
  end;

{*
 @function
 The area of a size.
 @parameter
 - @tt{ASize} the size
 @return width times height
}
function AreaOf(const ASize: TSize): Integer;

{*
 @function
 Clears the screen.
}
procedure ClearScreen;

implementation

constructor TCanvas.Create(const ASize: TSize);
begin
  FSize := ASize;
end;

procedure TCanvas.Line(X1, Y1, X2, Y2: Integer);
begin
end;

function TCanvas.Contains(X, Y: Integer): Boolean;
begin
  Result := (X >= 0) and (Y >= 0) and (X < FSize.Width) and (Y < FSize.Height);
end;

function AreaOf(const ASize: TSize): Integer;
begin
  Result := ASize.Width * ASize.Height;
end;

procedure ClearScreen;
begin
end;

end.
