&severity &error &ignore
&type before [quote %DSC$ARCS%] [quote %PRJ$NAME%]
&describe
&describe ws/parcels ws/wells
&describe ws/nothing
&type nothing [quote %DSC$ARCS%]
&describe ws/parcels
&set dsc$arcs = 5
&type hidden %DSC$ARCS%
&delvar dsc$arcs
&type shown %DSC$ARCS%
&describe ws/apart
&type apart [quote %STK$NLAYERS%]
&describe ws/broken
&type broken %DSC$COVER% %DSC$ARCS%
&describe ws/badgrid
&type badgrid [quote %GRD$NCOLS%]
&describe ws/shorttin
&type shorttin %TIN$NNODES%
&type unknown [quote %DSC$NOSUCH%] [quote %NOSUCH$ARCS%]
&type point [quote %PNT$X%]
&type errors %ZEP$ERRORSEV% %ZEP$ERRORLINE% %ZEP$ERRORFILE% %ZEP$ERRORTHREAD%
&type end
